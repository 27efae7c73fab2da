# Checks the #include lines of each folder against the layers (cmake -DSOURCE=<tree> -P
# check_layers.cmake): a folder includes its own headers and those of the layers below it, and
# only the display backends include a toolkit's. Fails naming every include against the layers.
#
#   game     -> board, files, display (and the window icon of resources/)
#   board    -> files, display
#   files    -> display
#   display  -> nothing of the game's; toolkit headers only in display/platform/<system>/
#   tools    -> the board's layout and the font data
#   measure  -> the board's layout (an X client of its own)
if(NOT SOURCE)
  message(FATAL_ERROR "usage: cmake -DSOURCE=<source tree> -P check_layers.cmake")
endif()

set(uses_game game/ board/ files/ display/ resources/)
set(uses_board board/ files/ display/)
set(uses_files files/ display/)
set(uses_display display/)
set(uses_tools tools/ board/layout.h display/font.h)
set(uses_measure board/layout.h)
set(toolkit_headers "^(gtk|gdk|glib|gio|atk|atspi|cairo|pango|X11|wayland|emscripten)[/.-]|^(windows|winuser|wingdi|oleacc|ole2|shlobj|mmsystem)\\.h$")

set(wrong "")
foreach(folder game board files display tools measure)
  file(GLOB_RECURSE sources "${SOURCE}/${folder}/*.cpp" "${SOURCE}/${folder}/*.h")
  foreach(source ${sources})
    file(RELATIVE_PATH name "${SOURCE}" "${source}")
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" header "${line}")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<")
        # A system header: a toolkit's only in a backend of the display layer.
        if(header MATCHES "${toolkit_headers}" AND folder MATCHES "^(game|board|files|display)$"
           AND NOT name MATCHES "^display/platform/[^/]+/")
          list(APPEND wrong "${name}: <${header}> (a toolkit header outside display/platform/<system>/)")
        endif()
        continue()
      endif()
      # A header beside the source, without a folder, is the source's own.
      if(NOT header MATCHES "/")
        continue()
      endif()
      set(allowed FALSE)
      foreach(prefix ${uses_${folder}})
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0)
          set(allowed TRUE)
        endif()
      endforeach()
      if(NOT allowed)
        list(APPEND wrong "${name}: \"${header}\" (${folder}/ may use: ${uses_${folder}})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(wrong)
  list(JOIN wrong "\n  " lines)
  message(FATAL_ERROR "includes against the layers:\n  ${lines}")
endif()
message(STATUS "every include keeps to the layers")
