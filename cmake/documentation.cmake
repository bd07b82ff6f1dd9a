# The data file recipes of the manual's files page and of chartrec's manual
# page, run on recordings that chartrec makes. pandas and numpy are the
# Debian packages, installed for the system's interpreter.
find_program(MODEL627_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(TARGET chartrec AND MODEL627_SYSTEM_PYTHON)
  add_test(NAME data_file_recipes
           COMMAND ${MODEL627_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/tests/install/data_file_recipes_test.py
                   $<TARGET_FILE:chartrec> ${PROJECT_SOURCE_DIR}/docs/files.md ${PROJECT_SOURCE_DIR}/man/chartrec.1)
  set_tests_properties(data_file_recipes PROPERTIES LABELS e2e)
  add_test(NAME events_file_recipes
           COMMAND ${MODEL627_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/tests/install/events_file_recipes_test.py
                   $<TARGET_FILE:chartrec> ${PROJECT_SOURCE_DIR}/docs/files.md ${PROJECT_SOURCE_DIR}/man/chartrec.1)
  set_tests_properties(events_file_recipes PROPERTIES LABELS e2e)
  # The README's first recording, its keys on the run command's board.
  add_test(NAME first_recording
           COMMAND ${MODEL627_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/tests/install/first_recording_test.py
                   $<TARGET_FILE:chartrec> ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/scripts/run)
  set_tests_properties(first_recording PROPERTIES LABELS e2e)
endif()

# Every relative link of the README and the manual's pages leads to a file,
# and to a heading where it names one.
if(MODEL627_SYSTEM_PYTHON)
  add_test(NAME documentation_links
           COMMAND ${MODEL627_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/tests/install/documentation_links_test.py
                   ${PROJECT_SOURCE_DIR})
  set_tests_properties(documentation_links PROPERTIES LABELS model)
endif()
