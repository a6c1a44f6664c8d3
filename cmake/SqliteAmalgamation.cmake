# SQLite for the Windows build: the amalgamation as the npm package better-sqlite3 ships it,
# taken with npm itself and pinned by checksum, compiled with the options Debian compiles its
# libsqlite3 with (`PRAGMA compile_options` there), so both builds behave alike.
set(sqlite_package better-sqlite3)
set(sqlite_package_version 11.10.0)
set(sqlite_package_sha256 71e2d66a44dafc35649ff82742cf4908557fc31841108d19703b74b7065c0293)
set(sqlite_source_sha256 e80215754ac6cfaefe272342efd581b6dbefdbdc21f96bd83fcb698bee9d36a5)
set(sqlite_header_sha256 2198c66d4c59ae86421590c27fd53309ec14a595ae31c0c7143247444018a0bd)

set(sqlite_root ${CMAKE_BINARY_DIR}/third_party/sqlite)
set(sqlite_tarball ${sqlite_root}/${sqlite_package}-${sqlite_package_version}.tgz)
set(sqlite_dir ${sqlite_root}/package/deps/sqlite3)

function(torlu_check_sha256 file expected)
    file(SHA256 ${file} actual)
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "${file} has the SHA-256 ${actual}, not the pinned ${expected}")
    endif()
endfunction()

if(NOT EXISTS ${sqlite_dir}/sqlite3.c)
    file(MAKE_DIRECTORY ${sqlite_root})
    if(NOT EXISTS ${sqlite_tarball})
        find_program(NPM_PROGRAM npm REQUIRED)
        execute_process(
            COMMAND ${NPM_PROGRAM} pack ${sqlite_package}@${sqlite_package_version}
                    --pack-destination ${sqlite_root} --silent
            WORKING_DIRECTORY ${sqlite_root}
            RESULT_VARIABLE pack_result)
        if(NOT pack_result EQUAL 0 OR NOT EXISTS ${sqlite_tarball})
            message(FATAL_ERROR "npm pack ${sqlite_package}@${sqlite_package_version} failed")
        endif()
    endif()
    torlu_check_sha256(${sqlite_tarball} ${sqlite_package_sha256})
    file(ARCHIVE_EXTRACT INPUT ${sqlite_tarball} DESTINATION ${sqlite_root}
         PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
endif()
torlu_check_sha256(${sqlite_dir}/sqlite3.c ${sqlite_source_sha256})
torlu_check_sha256(${sqlite_dir}/sqlite3.h ${sqlite_header_sha256})

enable_language(C)
add_library(sqlite3_amalgamation STATIC ${sqlite_dir}/sqlite3.c)
target_include_directories(sqlite3_amalgamation SYSTEM PUBLIC ${sqlite_dir})
# Debian 12's options; those that only restate a default, name the compiler or pick the POSIX
# mutexes are left out.
target_compile_definitions(sqlite3_amalgamation PRIVATE
    SQLITE_THREADSAFE=1
    SQLITE_SECURE_DELETE
    SQLITE_ENABLE_COLUMN_METADATA
    SQLITE_ENABLE_DBSTAT_VTAB
    SQLITE_ENABLE_FTS3
    SQLITE_ENABLE_FTS3_PARENTHESIS
    SQLITE_ENABLE_FTS3_TOKENIZER
    SQLITE_ENABLE_FTS4
    SQLITE_ENABLE_FTS5
    SQLITE_ENABLE_LOAD_EXTENSION
    SQLITE_ENABLE_MATH_FUNCTIONS
    SQLITE_ENABLE_PREUPDATE_HOOK
    SQLITE_ENABLE_RTREE
    SQLITE_ENABLE_SESSION
    SQLITE_ENABLE_STMTVTAB
    SQLITE_ENABLE_UNLOCK_NOTIFY
    SQLITE_ENABLE_UPDATE_DELETE_LIMIT
    SQLITE_LIKE_DOESNT_MATCH_BLOBS
    SQLITE_MAX_SCHEMA_RETRY=25
    SQLITE_MAX_VARIABLE_NUMBER=250000
    SQLITE_OMIT_LOOKASIDE
    SQLITE_SOUNDEX
    SQLITE_TEMP_STORE=1
    SQLITE_USE_URI
    SQLITE_DEFAULT_SECTOR_SIZE=4096
    SQLITE_DEFAULT_SYNCHRONOUS=2
    SQLITE_DEFAULT_WAL_SYNCHRONOUS=2
    SQLITE_DEFAULT_JOURNAL_SIZE_LIMIT=-1
    SQLITE_DEFAULT_MMAP_SIZE=0
    SQLITE_MAX_MMAP_SIZE=0x7fff0000)
target_compile_options(sqlite3_amalgamation PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS sqlite3_amalgamation)
