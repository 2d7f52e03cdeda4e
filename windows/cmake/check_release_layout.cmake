# Installs the release component into a scratch folder and checks that it is exactly what a user
# unpacks into the host's plug-in folder: one folder holding the module, the guide and the licence.
# Arguments: -DBUILD_DIR=<build tree> -DSTAGE=<scratch folder> -DMODULE=<built .aex>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}" --component plugin --strip
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed:\n${out}\n${err}")
endif()

file(GLOB_RECURSE installed RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT installed)
set(expected "Smeartrace/LICENSE.txt" "Smeartrace/Smeartrace User Guide.txt" "Smeartrace/Smeartrace.aex")
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "The release holds [${installed}], expected [${expected}]")
endif()

file(SIZE "${STAGE}/Smeartrace/Smeartrace.aex" stripped)
file(SIZE "${MODULE}" built)
file(READ "${STAGE}/Smeartrace/Smeartrace User Guide.txt" guide)
file(READ "${STAGE}/Smeartrace/LICENSE.txt" licence)
if(stripped EQUAL 0 OR stripped GREATER built)
  message(FATAL_ERROR "The released module is ${stripped} bytes, the built one ${built}")
endif()
if(NOT guide MATCHES "Blur & Sharpen" OR NOT licence MATCHES "MIT License")
  message(FATAL_ERROR "The user guide or the licence is not the expected text")
endif()
message(STATUS "Release layout: ${installed} (module ${stripped} bytes stripped)")
