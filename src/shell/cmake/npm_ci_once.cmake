# Installs the web interface's packages when they are missing or older than the lock file, with
# the same stamp as scripts/install-deps, so a shared checkout installs them only once.
#   cmake -DWEB_DIR=<web> -DNPM=<npm> -P npm_ci_once.cmake
set(stamp ${WEB_DIR}/node_modules/.install-stamp)
set(lock ${WEB_DIR}/package-lock.json)
if(EXISTS ${stamp} AND EXISTS ${lock} AND NOT ${lock} IS_NEWER_THAN ${stamp})
    return()
endif()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund
    WORKING_DIRECTORY ${WEB_DIR}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${WEB_DIR}")
endif()
file(TOUCH ${stamp})
