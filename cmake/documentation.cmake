# The data file recipes of the README and of chartrec's manual page, run on
# recordings that chartrec makes. pandas and numpy are the Debian packages,
# installed for the system's interpreter.
find_program(MODEL627_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(TARGET chartrec AND MODEL627_SYSTEM_PYTHON)
  add_test(NAME data_file_recipes
           COMMAND ${MODEL627_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/tests/install/data_file_recipes_test.py
                   $<TARGET_FILE:chartrec> ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/man/chartrec.1)
  set_tests_properties(data_file_recipes PROPERTIES LABELS e2e)
  add_test(NAME events_file_recipes
           COMMAND ${MODEL627_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/tests/install/events_file_recipes_test.py
                   $<TARGET_FILE:chartrec> ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/man/chartrec.1)
  set_tests_properties(events_file_recipes PROPERTIES LABELS e2e)
endif()
