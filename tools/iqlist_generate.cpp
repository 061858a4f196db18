// Generating the iq list.
