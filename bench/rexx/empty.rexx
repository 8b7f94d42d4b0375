/* empty.rexx: does nothing; for the start-up cost of korvid and regina. */
