#!/bin/sh
# The layer check stops the build on a planted wrong include, and lets a planted right one build.
# Usage: LayerCheckTest.sh CMAKE BUILD_DIR
cmake=$1
build=$2

if output=$("$cmake" --build "$build" --target planted_wrong_include 2>&1); then
  echo "$output"
  echo "FAIL: the planted include of segments/ in analysis/ built"
  exit 1
fi
if ! echo "$output" | grep -q 'AnalysisUsesSegments.cpp: "segments/Marking.h"'; then
  echo "$output"
  echo "FAIL: the build stopped, but not for the planted include"
  exit 1
fi
if ! output=$("$cmake" --build "$build" --target planted_allowed_include 2>&1); then
  echo "$output"
  echo "FAIL: the planted file that uses only core/ did not build"
  exit 1
fi
echo "the check stops analysis/ including segments/ and lets it include core/"
