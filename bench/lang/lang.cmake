# The LPC side of the language benchmarks (bench/run.sh drives it).  Both
# the benchmark build and the test tree include this file: the first one
# defines the target.
if(NOT TARGET lpc_bench)
  add_executable(lpc_bench ${CMAKE_CURRENT_LIST_DIR}/lpc_bench.cpp)
  target_link_libraries(lpc_bench PRIVATE lpc_core m)
  set_target_properties(lpc_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
