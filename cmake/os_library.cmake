# oru_os_library(<target> <stem> [WIN32_LINK <libraries>...])
# A static library of <stem>_win32.cpp on Windows, else of <stem>_posix.cpp, in the folder that
# calls it; its headers are included from the shell/src root, as every folder's are.
function(oru_os_library target stem)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "WIN32_LINK")
  if(WIN32)
    add_library(${target} STATIC ${stem}_win32.cpp)
    target_link_libraries(${target} PRIVATE ${arg_WIN32_LINK})
  else()
    add_library(${target} STATIC ${stem}_posix.cpp)
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
endfunction()
