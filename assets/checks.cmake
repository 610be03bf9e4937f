# Proves the rules the program relies on (sizes, formats, the face hole, the
# cloth overlay and shading, her headroom and her outline's contrast, the
# palette, the icon, the clips) on the committed asset files, and that the
# checker itself notices broken files.
# Needs only a plain python3: none of the tools that made the files.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  set(_nopi_python ${Python3_EXECUTABLE})
else()
  set(_nopi_python python3)
endif()
add_test(NAME asset_rules
         COMMAND ${_nopi_python} ${CMAKE_CURRENT_LIST_DIR}/tools/check_assets.py ${CMAKE_CURRENT_LIST_DIR})
add_test(NAME asset_checker_catches_faults
         COMMAND ${_nopi_python} ${CMAKE_CURRENT_LIST_DIR}/tools/test_check_assets.py ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(asset_rules asset_checker_catches_faults PROPERTIES LABELS unit)
