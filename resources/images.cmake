# Images: every PNG the program reads, rendered from the SVG templates in
# images/ by tools/imagegen, at 1x and @2x, for each theme bundle and for the
# resource root. The list of names and sizes is manifest/images.txt.

set(PAWNFARE_IMAGE_MANIFEST ${CMAKE_CURRENT_SOURCE_DIR}/manifest/images.txt)
set(PAWNFARE_THEMES classic night)

file(GLOB_RECURSE pawnfare_image_templates CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/images/*.svg)

set(pawnfare_image_stamps)

# pawnfare_render_images(SECTION OUT STAMP PALETTE...)
function(pawnfare_render_images section out stamp)
  set(palette_args)
  foreach(palette ${ARGN})
    list(APPEND palette_args --palette ${palette})
  endforeach()
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND $<TARGET_FILE:pawnfare_imagegen>
            --manifest ${PAWNFARE_IMAGE_MANIFEST}
            --section ${section}
            --templates ${CMAKE_CURRENT_SOURCE_DIR}/images
            ${palette_args}
            --out ${out}
            --jobs 2
            --stamp ${stamp}
    DEPENDS pawnfare_imagegen ${PAWNFARE_IMAGE_MANIFEST} ${pawnfare_image_templates} ${ARGN}
    COMMENT "Rendering ${section} images into ${out}"
    VERBATIM)
endfunction()

foreach(theme ${PAWNFARE_THEMES})
  set(theme_src ${CMAKE_CURRENT_SOURCE_DIR}/themes/${theme})
  set(bundle ${PAWNFARE_RESOURCE_OUTPUT_DIR}/${theme}.theme.bundle)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/images-${theme}.stamp)
  pawnfare_render_images(theme ${bundle} ${stamp}
    ${CMAKE_CURRENT_SOURCE_DIR}/themes/palette-common.txt ${theme_src}/palette.txt)
  add_custom_command(
    OUTPUT ${bundle}/theme.plist
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${theme_src}/theme.plist ${bundle}/theme.plist
    DEPENDS ${theme_src}/theme.plist
    COMMENT "Copying the ${theme} theme list"
    VERBATIM)
  list(APPEND pawnfare_image_stamps ${stamp} ${bundle}/theme.plist)
endforeach()

set(root_stamp ${CMAKE_CURRENT_BINARY_DIR}/images-root.stamp)
pawnfare_render_images(root ${PAWNFARE_RESOURCE_OUTPUT_DIR} ${root_stamp}
  ${CMAKE_CURRENT_SOURCE_DIR}/themes/palette-common.txt
  ${CMAKE_CURRENT_SOURCE_DIR}/themes/classic/palette.txt)
list(APPEND pawnfare_image_stamps ${root_stamp})

add_custom_target(pawnfare_images DEPENDS ${pawnfare_image_stamps})
add_dependencies(pawnfare_resources pawnfare_images)
