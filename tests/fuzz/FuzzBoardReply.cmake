# The board's bytes (packet receive and reply parsing); for the fuzz tree's CMakeLists.txt:
#   include(FuzzBoardReply.cmake)
if(CORVANE_FUZZ)
  corvane_add_fuzzer(fuzz_board_reply SOURCES FuzzBoardReply.cpp FuzzSerialBytes.h LIBS corvane_links)
endif()
