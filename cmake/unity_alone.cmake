# The library sources that build alone in the unity build (TALVEX_UNITY_LIBS):
# each defines a file-local name (a function id, a constant, a helper) that
# another source of the same library defines too, so the two cannot share a
# batch. A source leaves this list once its clashing names are distinct.
set(TALVEX_UNITY_ALONE
  # The code generators: their file-local names and their file-scope
  # using-directives are not yet distinct from the other sources'.
  gen/gen_03.cpp
  gen/gen_04.cpp
  gen/gen_06.cpp
  gen/gen_08.cpp
  gen/gen_09.cpp
  gen/gen_10.cpp
  gen/gen_11.cpp
  gen/gen_13.cpp
  gen/gen_attributes.cpp
  gen/gen_comm.cpp
  gen/gen_comm_consistency.cpp
  gen/gen_forcing.cpp
  gen/gen_loading.cpp
  gen/gen_para_alteration.cpp
  gen/gen_population.cpp
  gen/gen_population_b.cpp
  gen/gen_q2_pins.cpp
  gen/gen_q2_run.cpp
  gen/gen_q2_struct.cpp
  gen/gen_scope.cpp
  gen/gen_sfc_attrs.cpp
  gen/gen_sfc_diff.cpp
  gen/gen_sfc_pools.cpp
  gen/gen_sysblocks.cpp
  gen/gen_upload.cpp
  gen/gen_zelk.cpp
  # Their readRecord (the generators' walks) is another function than the
  # look-ups' readRecord that the other sources name in the same scope.
  gen/gen_05.cpp
  gen/gen_07.cpp
)
