# Builds and runs the Unicode table generator (tools/unicode-tables) on the build machine, against
# Debian's ICU, and sets TORLU_UNICODE_TABLES_SOURCE to the generated source. A cross build
# compiles the generator with the host's own compiler.
set(unicode_generator_source ${PROJECT_SOURCE_DIR}/tools/unicode-tables/unicode_tables_gen.cpp)
set(TORLU_UNICODE_TABLES_SOURCE ${CMAKE_BINARY_DIR}/generated/unicode_tables_data.cpp)

if(CMAKE_CROSSCOMPILING)
    find_program(HOST_CXX NAMES g++ c++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
    set(unicode_generator ${CMAKE_BINARY_DIR}/host/torlu-unicode-tables)
    add_custom_command(
        OUTPUT ${unicode_generator}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
        COMMAND ${HOST_CXX} -std=c++20 -O1 ${unicode_generator_source} -o ${unicode_generator}
                -licuuc
        DEPENDS ${unicode_generator_source}
        COMMENT "Building the Unicode table generator for the build machine"
        VERBATIM)
else()
    add_executable(torlu-unicode-tables ${unicode_generator_source})
    target_link_libraries(torlu-unicode-tables PRIVATE ICU::uc)
    set(unicode_generator torlu-unicode-tables)
endif()

add_custom_command(
    OUTPUT ${TORLU_UNICODE_TABLES_SOURCE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${unicode_generator} ${TORLU_UNICODE_TABLES_SOURCE}
    DEPENDS ${unicode_generator}
    COMMENT "Generating the Unicode tables from ICU"
    VERBATIM)
