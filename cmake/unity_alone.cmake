# The library sources that build alone in the unity build (TALVEX_UNITY_LIBS):
# each defines a file-local name (a function id, a constant, a helper) that
# another source of the same library defines too, so the two cannot share a
# batch. A source leaves this list once its clashing names are distinct; at
# present every source of the libraries shares its batch.
set(TALVEX_UNITY_ALONE
)
