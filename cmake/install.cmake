# What `cmake --install` puts in place: the programs, their manual pages,
# a desktop entry and an icon for each program's window, and the README with
# the manual's pages beside it, licence, copyright and changelog.
include(GNUInstallDirs)
include(cmake/copyright.cmake)

# Manual pages and the changelog are installed compressed, as man and
# Debian's tools expect them; -n leaves the name and time out of the
# compressed file, so that every build of the same text gives the same bytes.
find_program(MODEL627_GZIP gzip REQUIRED)
set(model627_compressed)
function(model627_compress file)
  add_custom_command(OUTPUT ${file}.gz COMMAND ${MODEL627_GZIP} -9nkf ${file} DEPENDS ${file} VERBATIM)
  set(model627_compressed ${model627_compressed} ${file}.gz PARENT_SCOPE)
endfunction()

foreach(program chartrec voltmon chartview)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The pages carry the project's version, filled in here.
file(GLOB model627_man_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
set(model627_man_pages)
foreach(source ${model627_man_sources})
  get_filename_component(page ${source} NAME)
  configure_file(${source} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  model627_compress(${PROJECT_BINARY_DIR}/man/${page})
  list(APPEND model627_man_pages ${PROJECT_BINARY_DIR}/man/${page}.gz)
endforeach()
install(FILES ${model627_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

file(GLOB model627_desktop_entries CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/desktop/*.desktop)
install(FILES ${model627_desktop_entries} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
file(GLOB model627_icons CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/desktop/*.svg)
install(FILES ${model627_icons} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(model627_doc ${PROJECT_BINARY_DIR}/doc)
model627_write_copyright(${PROJECT_SOURCE_DIR}/LICENSE ${model627_doc}/copyright)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${model627_doc}/changelog COPYONLY)
model627_compress(${model627_doc}/changelog)
add_custom_target(model627_compressed_docs ALL DEPENDS ${model627_compressed})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${model627_doc}/copyright
              ${model627_doc}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's links to the manual's pages hold in the installed copy too.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# The services that record unattended, in the system's unit folder, and
# their example options files and the drop-ins for real ports and for
# instruments beside the documentation.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/systemd/chartrec@.service
              ${PROJECT_SOURCE_DIR}/packaging/systemd/voltmon@.service
        DESTINATION lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/systemd/chartrec-example.conf
              ${PROJECT_SOURCE_DIR}/packaging/systemd/voltmon-example.conf
              ${PROJECT_SOURCE_DIR}/packaging/systemd/ports.conf
              ${PROJECT_SOURCE_DIR}/packaging/systemd/instruments.conf
              ${PROJECT_SOURCE_DIR}/packaging/systemd/store.conf
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

add_test(NAME systemd_units COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/systemd_units_test.sh ${PROJECT_BINARY_DIR})
set_tests_properties(systemd_units PROPERTIES LABELS e2e)
# The unit run for real by a systemd booted in a container; skipped where
# none can boot.
add_test(NAME service_in_container
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/service_in_container_test.sh ${PROJECT_BINARY_DIR})
set_tests_properties(service_in_container PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 240)
add_test(NAME installed_tree COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/installed_tree_test.sh ${PROJECT_BINARY_DIR})
set_tests_properties(installed_tree PROPERTIES LABELS e2e)
