# Renders the sound recipes in assets/sounds/make_sounds.sh into
# build/assets/sounds/*.wav. The script is the only input, so a stamp file
# stands for all of its outputs.
find_program(SOX_PROGRAM sox REQUIRED)
find_program(BASH_PROGRAM bash REQUIRED)

set(PLAYHOUSE_SOUNDS_SCRIPT "${CMAKE_SOURCE_DIR}/assets/sounds/make_sounds.sh")
set(PLAYHOUSE_SOUNDS_OUT "${PLAYHOUSE_BUILD_ASSETS_DIR}/sounds")
set(PLAYHOUSE_SOUNDS_STAMP "${PLAYHOUSE_SOUNDS_OUT}/.rendered")

add_custom_command(
  OUTPUT "${PLAYHOUSE_SOUNDS_STAMP}"
  COMMAND "${BASH_PROGRAM}" "${PLAYHOUSE_SOUNDS_SCRIPT}" "${PLAYHOUSE_SOUNDS_OUT}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${PLAYHOUSE_SOUNDS_STAMP}"
  DEPENDS "${PLAYHOUSE_SOUNDS_SCRIPT}"
  COMMENT "Rendering sounds"
  VERBATIM)

add_custom_target(playhouse_sounds ALL DEPENDS "${PLAYHOUSE_SOUNDS_STAMP}")
