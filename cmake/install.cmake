# What `cmake --install` puts in place: the programs, their manual pages,
# a desktop entry and an icon for each program's window, and the README and
# licence.
include(GNUInstallDirs)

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
  list(APPEND model627_man_pages ${PROJECT_BINARY_DIR}/man/${page})
endforeach()
install(FILES ${model627_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

file(GLOB model627_desktop_entries CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/desktop/*.desktop)
install(FILES ${model627_desktop_entries} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
file(GLOB model627_icons CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/desktop/*.svg)
install(FILES ${model627_icons} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

add_test(NAME installed_tree COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/installed_tree_test.sh ${PROJECT_BINARY_DIR})
set_tests_properties(installed_tree PROPERTIES LABELS e2e)
