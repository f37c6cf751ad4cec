/* A library of the same kind that does not offer the modify function. */
int F_ParameterRead_V61(int value) { return value; }
