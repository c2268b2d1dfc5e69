// SPDX-License-Identifier: MIT
// A fixture for the one-home check: a front-end that writes a pair's name of its own.
// The check must name the line below.
const char* const pair = "dop853";
