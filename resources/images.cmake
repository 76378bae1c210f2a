# Images: every PNG the program reads, rendered from the SVG templates in
# images/ by tools/imagegen, at 1x and @2x, for each theme bundle and for the
# resource root. The list of names and sizes is manifest/images.txt.

set(PAWNFARE_IMAGE_MANIFEST ${CMAKE_CURRENT_SOURCE_DIR}/manifest/images.txt)
set(PAWNFARE_THEMES classic night)

file(GLOB_RECURSE pawnfare_image_templates CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/images/*.svg)

# The file names one section of the image list makes (both scales), so the
# build knows every output and remakes a section when any of its files is gone.
# The list is re-read whenever it changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PAWNFARE_IMAGE_MANIFEST})
function(pawnfare_image_names section out_var)
  file(STRINGS ${PAWNFARE_IMAGE_MANIFEST} lines)
  set(current "")
  set(names)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(line MATCHES "^\\[(.+)\\]$")
      set(current ${CMAKE_MATCH_1})
      continue()
    endif()
    if(NOT current STREQUAL section)
      continue()
    endif()
    string(REGEX MATCH "^[^ \t]+" name "${line}")
    set(expanded ${name})
    if(line MATCHES "for=[^: \t]+:([0-9]+)-([0-9]+)")
      set(expanded)
      foreach(n RANGE ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
        string(REPLACE "%d" "${n}" one "${name}")
        list(APPEND expanded ${one})
      endforeach()
    endif()
    foreach(one IN LISTS expanded)
      string(REGEX REPLACE "\\.png$" "@2x.png" two "${one}")
      list(APPEND names ${one} ${two})
    endforeach()
  endforeach()
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()

set(pawnfare_image_outputs)

# pawnfare_render_images(SECTION OUT PALETTE...)
function(pawnfare_render_images section out)
  pawnfare_image_names(${section} names)
  set(outputs)
  foreach(name IN LISTS names)
    list(APPEND outputs ${out}/${name})
  endforeach()
  set(palette_args)
  foreach(palette ${ARGN})
    list(APPEND palette_args --palette ${palette})
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND $<TARGET_FILE:pawnfare_imagegen>
            --manifest ${PAWNFARE_IMAGE_MANIFEST}
            --section ${section}
            --templates ${CMAKE_CURRENT_SOURCE_DIR}/images
            ${palette_args}
            --out ${out}
            --jobs 2
    DEPENDS pawnfare_imagegen ${PAWNFARE_IMAGE_MANIFEST} ${pawnfare_image_templates} ${ARGN}
    COMMENT "Rendering ${section} images into ${out}"
    VERBATIM)
  set(pawnfare_image_outputs ${pawnfare_image_outputs} ${outputs} PARENT_SCOPE)
endfunction()

foreach(theme ${PAWNFARE_THEMES})
  set(theme_src ${CMAKE_CURRENT_SOURCE_DIR}/themes/${theme})
  set(bundle ${PAWNFARE_RESOURCE_OUTPUT_DIR}/${theme}.theme.bundle)
  pawnfare_render_images(theme ${bundle}
    ${CMAKE_CURRENT_SOURCE_DIR}/themes/palette-common.txt ${theme_src}/palette.txt)
  add_custom_command(
    OUTPUT ${bundle}/theme.plist
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${theme_src}/theme.plist ${bundle}/theme.plist
    DEPENDS ${theme_src}/theme.plist
    COMMENT "Copying the ${theme} theme list"
    VERBATIM)
  list(APPEND pawnfare_image_outputs ${bundle}/theme.plist)
endforeach()

# Root images take the classic palette's seat colours.
pawnfare_render_images(root ${PAWNFARE_RESOURCE_OUTPUT_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/themes/palette-common.txt
  ${CMAKE_CURRENT_SOURCE_DIR}/themes/classic/palette.txt)

add_custom_target(pawnfare_images DEPENDS ${pawnfare_image_outputs})
add_dependencies(pawnfare_resources pawnfare_images)
