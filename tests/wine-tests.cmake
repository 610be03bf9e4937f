# Registers the tests that run under Wine, for the one ctest run of the
# native build: every cross-compiled tests/wine/*.cpp program (label wine) and
# every tests/e2e/test_*.py journey that drives Nopi.exe as a user would
# (label e2e). The harness gives each its own display and the run's prefix.
set(NOPI_HARNESS ${CMAKE_SOURCE_DIR}/tests/harness)
file(GLOB NOPI_WINE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/*.cpp)
foreach(src ${NOPI_WINE_TEST_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_test(NAME wine.${name}
        COMMAND ${NOPI_HARNESS}/run-wine-test.sh ${NOPI_WIN_DIR}/${name}.exe)
    set_tests_properties(wine.${name} PROPERTIES LABELS wine TIMEOUT 300
        ENVIRONMENT "NOPI_BUILD=${CMAKE_BINARY_DIR};NOPI_WIN_DIR=${NOPI_WIN_DIR}")
endforeach()

# The pictures of a dialog once more at 150 %, where each is shown through
# a copy at the dialog's scale.
add_test(NAME wine.picture_test.at150
    COMMAND ${NOPI_HARNESS}/run-wine-test.sh --dpi 144 ${NOPI_WIN_DIR}/picture_test.exe)
set_tests_properties(wine.picture_test.at150 PROPERTIES LABELS wine TIMEOUT 300
    ENVIRONMENT "NOPI_BUILD=${CMAKE_BINARY_DIR};NOPI_WIN_DIR=${NOPI_WIN_DIR}")

# The About banner once more at 200 % (on a screen that can have it), where
# the window shows the banner drawn at twice the size.
add_test(NAME wine.about_banner_test.at200
    COMMAND ${NOPI_HARNESS}/run-wine-test.sh --screen 1920x1200 --dpi 192 ${NOPI_WIN_DIR}/about_banner_test.exe)
set_tests_properties(wine.about_banner_test.at200 PROPERTIES LABELS wine TIMEOUT 300
    ENVIRONMENT "NOPI_BUILD=${CMAKE_BINARY_DIR};NOPI_WIN_DIR=${NOPI_WIN_DIR}")

file(GLOB NOPI_E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/test_*.py)
foreach(script ${NOPI_E2E_TESTS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME e2e.${name} COMMAND python3 ${script})
    set_tests_properties(e2e.${name} PROPERTIES LABELS e2e TIMEOUT 600
        ENVIRONMENT "NOPI_BUILD=${CMAKE_BINARY_DIR};NOPI_WIN_DIR=${NOPI_WIN_DIR};NOPI_SOURCE=${CMAKE_SOURCE_DIR}")
endforeach()

# The journeys once more on a busy desktop, as a user's is: a window manager,
# and another program's window with the focus whenever she starts.
file(GLOB NOPI_JOURNEYS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/test_journey_*.py)
foreach(script ${NOPI_JOURNEYS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME e2e.busy.${name} COMMAND python3 ${script})
    set_tests_properties(e2e.busy.${name} PROPERTIES LABELS e2e TIMEOUT 600
        ENVIRONMENT "NOPI_BUILD=${CMAKE_BINARY_DIR};NOPI_WIN_DIR=${NOPI_WIN_DIR};NOPI_SOURCE=${CMAKE_SOURCE_DIR};NOPI_DESKTOP=busy")
endforeach()
