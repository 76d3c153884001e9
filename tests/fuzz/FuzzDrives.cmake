# The serial spindle drives' input from outside: the TECO drive's replies, the Sorvex drive's
# reply bytes and the default parameter file; for the fuzz tree's CMakeLists.txt:
#   include(FuzzDrives.cmake)
if(CORVANE_FUZZ)
  foreach(target IN ITEMS TecoReply SorvexReply DriveParameterFile)
    string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" snake ${target})
    string(TOLOWER "fuzz_${snake}" name)
    corvane_add_fuzzer(${name} SOURCES Fuzz${target}.cpp FuzzEntry.cpp FuzzDriveFakes.h FuzzSerialBytes.h
      LIBS corvane_links corvane_state)
    target_compile_definitions(${name} PRIVATE FUZZ_ENTRY=fuzz${target})
  endforeach()
endif()
