# The video window and the audio player: SDL2 with its image and font libraries, and the pictures
# the window finds beside the program (pictures/ holds them as they lie there), also beside the tests.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CORVANE_SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_ttf)
target_link_libraries(corvane_media PUBLIC platform_delayload_sdl2)

file(GLOB_RECURSE corvane_media_pictures CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_LIST_DIR}/pictures
     ${CMAKE_CURRENT_LIST_DIR}/pictures/*.png)
set(corvane_media_picture_outputs)
foreach(folder ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${CMAKE_BINARY_DIR}/tests)
  foreach(picture ${corvane_media_pictures})
    set(output ${folder}/${picture})
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_LIST_DIR}/pictures/${picture} ${output}
                       DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pictures/${picture} VERBATIM)
    list(APPEND corvane_media_picture_outputs ${output})
  endforeach()
endforeach()
add_custom_target(corvane_media_pictures ALL DEPENDS ${corvane_media_picture_outputs})
add_dependencies(corvane_media corvane_media_pictures)

corvane_tsan_test(corvane_media_sdl_tsan_tests
  SOURCES tests/tsan/VideoWindowThreadsTest.cpp tests/tsan/FixedEnvironment.cpp SDLMediaDisplay.cpp
          SDLMediaDisplayImpl.cpp SDLMessageThread.cpp SDLButton.cpp YUVFrameSlot.cpp FrameLayout.cpp
          SDLProcessSetup.cpp SDLAudioPlayer.cpp AudioChunkQueue.cpp
          ${PROJECT_SOURCE_DIR}/platform/desktop/DisplayConnections.cpp ${PROJECT_SOURCE_DIR}/platform/desktop/X11Errors.cpp
  LIBS corvane_tsan_log PkgConfig::CORVANE_SDL2 X11::X11)
if(TARGET corvane_media_sdl_tsan_tests)
  target_compile_definitions(corvane_media_sdl_tsan_tests PRIVATE CORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # The window's buttons load their pictures from beside the test programs.
  add_dependencies(corvane_media_sdl_tsan_tests corvane_media_pictures)
endif()
