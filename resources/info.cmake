# Info.plist at the resource root: bundle identifier, name and the project's version. Made at
# configure time, then copied by the build so that a cleared resource folder gets it back.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/Info.plist.in ${CMAKE_CURRENT_BINARY_DIR}/Info.plist
  @ONLY)
add_custom_command(
  OUTPUT ${PAWNFARE_RESOURCE_OUTPUT_DIR}/Info.plist
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PAWNFARE_RESOURCE_OUTPUT_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_BINARY_DIR}/Info.plist
          ${PAWNFARE_RESOURCE_OUTPUT_DIR}/Info.plist
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/Info.plist
  COMMENT "Copying Info.plist"
  VERBATIM)
add_custom_target(pawnfare_info_plist DEPENDS ${PAWNFARE_RESOURCE_OUTPUT_DIR}/Info.plist)
add_dependencies(pawnfare_resources pawnfare_info_plist)
