# How corvanite.js is linked (included by CMakeLists.txt for an emscripten build).
#  - main runs on a thread of its own, so the loading thread stays free to
#    move input and output lines;
#  - the memory is one block the loader sizes from the settings before start
#    (web/engine/pre.js): it never grows, as growth with threads would make
#    every access from JavaScript check for a moved buffer; the linked sizes
#    are only the least and the most the loader may give;
#  - malloc returns null when memory runs out, so the tables' halving
#    fallbacks work as they do natively instead of aborting;
#  - a pool of workers sized by the loader, so no search waits for a thread
#    to start (a new worker takes tens of milliseconds);
#  - exit() ends node's process with the engine's status.
set(corv_web_pre ${CMAKE_SOURCE_DIR}/web/engine/pre.js)
target_link_options(corvanite PRIVATE
  -sPROXY_TO_PTHREAD=1
  -Wno-pthreads-mem-growth
  -sEXIT_RUNTIME=1
  -sABORTING_MALLOC=0
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sMAXIMUM_MEMORY=2GB
  -sTOTAL_STACK=8MB
  -sPTHREAD_POOL_SIZE=Module.corvanitePoolSize||5
  -sENVIRONMENT=web,worker,node
  -sEXPORTED_FUNCTIONS=_main
  -sEXPORTED_RUNTIME_METHODS=FS
  --pre-js ${corv_web_pre})
set_property(TARGET corvanite APPEND PROPERTY LINK_DEPENDS ${corv_web_pre})
set_target_properties(corvanite PROPERTIES SUFFIX .js)
