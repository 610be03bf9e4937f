# Proves the rules the program relies on (sizes, formats, the face hole, the
# cloth overlay and shading, the palette, the icon, the clips) on the
# committed asset files. Needs only a plain python3.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  set(_nopi_python ${Python3_EXECUTABLE})
else()
  set(_nopi_python python3)
endif()
add_test(NAME asset_rules
         COMMAND ${_nopi_python} ${CMAKE_CURRENT_LIST_DIR}/tools/check_assets.py ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(asset_rules PROPERTIES LABELS unit)
