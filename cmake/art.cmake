# Bakes every assets/art/**/*.svg into build/assets/art/<same path>.png and
# writes build/assets/art/manifest.json (sprite name -> size and pivot).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(PLAYHOUSE_ART_SRC "${CMAKE_SOURCE_DIR}/assets/art")
set(PLAYHOUSE_ART_OUT "${PLAYHOUSE_BUILD_ASSETS_DIR}/art")
set(PLAYHOUSE_ART_MANIFEST "${PLAYHOUSE_ART_OUT}/manifest.json")
set(PLAYHOUSE_ART_LIST "${CMAKE_BINARY_DIR}/generated/art_list.txt")

file(GLOB_RECURSE PLAYHOUSE_ART_SVGS CONFIGURE_DEPENDS "${PLAYHOUSE_ART_SRC}/*.svg")
list(SORT PLAYHOUSE_ART_SVGS)

set(PLAYHOUSE_ART_PNGS)
set(art_list_content "")
foreach(svg IN LISTS PLAYHOUSE_ART_SVGS)
  file(RELATIVE_PATH rel "${PLAYHOUSE_ART_SRC}" "${svg}")
  string(REGEX REPLACE "\\.svg$" "" name "${rel}")
  set(png "${PLAYHOUSE_ART_OUT}/${name}.png")
  get_filename_component(png_dir "${png}" DIRECTORY)
  add_custom_command(
    OUTPUT "${png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${png_dir}"
    COMMAND "${RSVG_CONVERT}" --format=png --output "${png}" "${svg}"
    DEPENDS "${svg}"
    COMMENT "Baking art ${name}"
    VERBATIM)
  list(APPEND PLAYHOUSE_ART_PNGS "${png}")
  string(APPEND art_list_content "${name}|${svg}|${png}\n")
endforeach()

# Only rewritten when the set of pictures changes, so the manifest is not
# rebuilt on every configure.
file(CONFIGURE OUTPUT "${PLAYHOUSE_ART_LIST}" CONTENT "${art_list_content}" @ONLY)

add_custom_command(
  OUTPUT "${PLAYHOUSE_ART_MANIFEST}"
  COMMAND "${CMAKE_COMMAND}" -D "LIST=${PLAYHOUSE_ART_LIST}" -D "OUT=${PLAYHOUSE_ART_MANIFEST}"
          -P "${CMAKE_SOURCE_DIR}/cmake/art_manifest.cmake"
  DEPENDS ${PLAYHOUSE_ART_PNGS} ${PLAYHOUSE_ART_SVGS} "${PLAYHOUSE_ART_LIST}"
          "${CMAKE_SOURCE_DIR}/cmake/art_manifest.cmake"
  COMMENT "Writing art manifest"
  VERBATIM)

add_custom_target(playhouse_art ALL DEPENDS ${PLAYHOUSE_ART_PNGS} "${PLAYHOUSE_ART_MANIFEST}")
