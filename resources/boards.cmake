# Board lists: tools/boardgen lays out resources/boards/cross.board into krogci.plist and
# krogciStart.plist at the resource root.
set(PAWNFARE_BOARD_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/boards/cross.board)
set(PAWNFARE_BOARD_LISTS
  ${PAWNFARE_RESOURCE_OUTPUT_DIR}/krogci.plist
  ${PAWNFARE_RESOURCE_OUTPUT_DIR}/krogciStart.plist)

add_custom_command(
  OUTPUT ${PAWNFARE_BOARD_LISTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PAWNFARE_RESOURCE_OUTPUT_DIR}
  COMMAND boardgen ${PAWNFARE_BOARD_SOURCE} ${PAWNFARE_RESOURCE_OUTPUT_DIR}
  DEPENDS boardgen ${PAWNFARE_BOARD_SOURCE}
  COMMENT "Laying out the board lists"
  VERBATIM)
add_custom_target(pawnfare_board_lists DEPENDS ${PAWNFARE_BOARD_LISTS})
add_dependencies(pawnfare_resources pawnfare_board_lists)
