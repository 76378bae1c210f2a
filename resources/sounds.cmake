# Sounds: tools/soundgen synthesises each theme's sounds from resources/sounds/<theme>.sounds
# into its theme bundle, and the root sounds (Dice.caf) from resources/sounds/root.sounds.
if(NOT DEFINED PAWNFARE_THEMES)
  set(PAWNFARE_THEMES classic night)
endif()
set(PAWNFARE_THEME_SOUNDS
  moveSound.caf toStartSound.caf kickoffSound.caf throwDice.caf noMovesSound.caf wonSound.caf)

# pawnfare_synthesise(RECIPES FOLDER OUTPUTS...) - one soundgen run for one recipe file.
function(pawnfare_synthesise recipes folder)
  set(outputs)
  foreach(name ${ARGN})
    list(APPEND outputs ${folder}/${name})
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND soundgen ${recipes} ${folder}
    DEPENDS soundgen ${recipes}
    COMMENT "Synthesising sounds from ${recipes}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY PAWNFARE_SOUND_FILES ${outputs})
endfunction()

foreach(theme ${PAWNFARE_THEMES})
  set(recipes ${CMAKE_CURRENT_SOURCE_DIR}/sounds/${theme}.sounds)
  if(NOT EXISTS ${recipes})
    message(FATAL_ERROR "theme ${theme} has no sound recipes at ${recipes}")
  endif()
  pawnfare_synthesise(${recipes} ${PAWNFARE_RESOURCE_OUTPUT_DIR}/${theme}.theme.bundle
    ${PAWNFARE_THEME_SOUNDS})
endforeach()
pawnfare_synthesise(${CMAKE_CURRENT_SOURCE_DIR}/sounds/root.sounds ${PAWNFARE_RESOURCE_OUTPUT_DIR}
  Dice.caf)

get_property(pawnfare_sound_files GLOBAL PROPERTY PAWNFARE_SOUND_FILES)
add_custom_target(pawnfare_sounds DEPENDS ${pawnfare_sound_files})
add_dependencies(pawnfare_resources pawnfare_sounds)
