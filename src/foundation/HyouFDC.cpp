/*
 * Defines the run-time class record that links CHyouFDC to CLbFDC.
 */
#include "foundation/HyouFDC.h"

const FdcClass CHyouFDC::classCHyouFDC{"CHyouFDC", &CLbFDC::classCLbFDC};
