# Writes the web build's service worker: DIR/sw.js from TEMPLATE, with the
# build's version (a hash of every file the page loads) and the list of
# those files. Run after the page's files are in DIR:
#   cmake -DDIR=build/web -DTEMPLATE=web/sw.js.in -DPAGE=web -P tools/web_version.cmake
# PAGE is the folder of the page's own files (the shell, manifest, icons);
# the bundle's game.js, game.wasm and game.data come with them.
if(NOT DIR OR NOT TEMPLATE OR NOT PAGE)
  message(FATAL_ERROR "web_version.cmake needs -DDIR, -DTEMPLATE and -DPAGE")
endif()
file(GLOB page_files RELATIVE ${PAGE} ${PAGE}/*)
list(FILTER page_files EXCLUDE REGEX "\\.in$")
# The 512 px icons are for the browser's install prompt and splash, which
# fetches them itself; a start (online or off) never needs them, so they
# are not part of the offline copy.
list(FILTER page_files EXCLUDE REGEX "-512\\.png$")
set(files game.js game.wasm game.data ${page_files})
list(REMOVE_DUPLICATES files)
list(SORT files)
set(hashes "")
set(quoted "")
foreach(f ${files})
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "web_version.cmake: ${DIR}/${f} is missing")
  endif()
  file(SHA256 ${DIR}/${f} h)
  string(APPEND hashes "${f}:${h}\n")
  list(APPEND quoted "\"${f}\"")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 CF_WEB_VERSION)
list(JOIN quoted ", " CF_WEB_FILES)
configure_file(${TEMPLATE} ${DIR}/sw.js @ONLY)
file(WRITE ${DIR}/build-version.txt "${CF_WEB_VERSION}\n")
