# Localisation catalogs: each resources/locale/<lang>.po is checked and compiled with msgfmt
# into locale/<lang>/LC_MESSAGES/pawnfare.mo.
find_program(PAWNFARE_MSGFMT msgfmt REQUIRED)
set(PAWNFARE_LANGUAGES en de)

set(pawnfare_catalogs)
foreach(language ${PAWNFARE_LANGUAGES})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/locale/${language}.po)
  set(folder ${PAWNFARE_RESOURCE_OUTPUT_DIR}/locale/${language}/LC_MESSAGES)
  add_custom_command(
    OUTPUT ${folder}/pawnfare.mo
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${PAWNFARE_MSGFMT} --check --output-file=${folder}/pawnfare.mo ${source}
    DEPENDS ${source}
    COMMENT "Compiling the ${language} catalog"
    VERBATIM)
  list(APPEND pawnfare_catalogs ${folder}/pawnfare.mo)
endforeach()
add_custom_target(pawnfare_locale DEPENDS ${pawnfare_catalogs})
add_dependencies(pawnfare_resources pawnfare_locale)
