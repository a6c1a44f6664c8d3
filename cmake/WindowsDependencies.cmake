# What the Windows build takes from outside the system, since Debian ships these libraries only
# for Linux: GoogleTest from Debian's source package, the header-only nlohmann-json and
# cpp-httplib from Debian's headers, and SQLite from its amalgamation. TLS, HTTP, random bytes,
# hashing and the Unicode rules come from Windows itself.

set(windows_third_party ${CMAKE_BINARY_DIR}/third_party)

# Header-only libraries: only their own headers are copied, so the Linux system headers beside
# them never reach the Windows compiler.
set(header_only_root ${windows_third_party}/include)
file(COPY /usr/include/nlohmann DESTINATION ${header_only_root})
file(COPY /usr/include/httplib.h DESTINATION ${header_only_root})
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${header_only_root})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
add_library(cpp_httplib INTERFACE)
target_include_directories(cpp_httplib SYSTEM INTERFACE ${header_only_root})
target_link_libraries(cpp_httplib INTERFACE ws2_32 crypt32)
add_library(PkgConfig::HTTPLIB ALIAS cpp_httplib)

# GoogleTest and GoogleMock, built from Debian's `googletest` source package.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
# Its own build names the targets GTest::gtest, GTest::gtest_main and GTest::gmock.
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

include(${CMAKE_CURRENT_LIST_DIR}/SqliteAmalgamation.cmake)

set(Threads_FOUND TRUE)
add_library(Threads::Threads INTERFACE IMPORTED)
