# Run after the link: emscripten's file packager names the page's data package by a random
# UUID written into quillenmarsh.js, so that no two builds of one commit would give the same
# script. The name only tells one package from another, so it is made from the data's own
# bytes: the same title picture, the same name, in every build.
#   cmake -DSCRIPT=quillenmarsh.js -DDATA=quillenmarsh.data -P steady_package_id.cmake
file(READ ${SCRIPT} script)
file(SHA256 ${DATA} digest)
string(SUBSTRING ${digest} 0 8 a)
string(SUBSTRING ${digest} 8 4 b)
string(SUBSTRING ${digest} 12 4 c)
string(SUBSTRING ${digest} 16 4 d)
string(SUBSTRING ${digest} 20 12 e)
set(id "${a}-${b}-${c}-${d}-${e}")
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${id}\"" steady
       "${script}")
if(NOT steady MATCHES "\"package_uuid\":\"${id}\"")
  message(FATAL_ERROR "${SCRIPT}: no package_uuid to make steady")
endif()
if(NOT steady STREQUAL script)
  file(WRITE ${SCRIPT} "${steady}")
endif()
