# Copies a built program for embedding and writes a header with the SHA-256 digest of its
# bytes. The object that includes the bytes also includes the header, so a compiler cache sees
# new content as a new source (it cannot see into the assembler's .incbin).
# Arguments: -DSOURCE=<built file> -DCOPY=<copy to embed> -DDIGEST_HEADER=<header> -DMACRO=<name>
get_filename_component(copy_folder "${COPY}" DIRECTORY)
file(MAKE_DIRECTORY "${copy_folder}")
file(COPY_FILE "${SOURCE}" "${COPY}")
file(SHA256 "${COPY}" digest)
set(text "#pragma once\n#define ${MACRO} \"${digest}\"\n")
if(EXISTS "${DIGEST_HEADER}")
  file(READ "${DIGEST_HEADER}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${DIGEST_HEADER}" "${text}")
endif()
