#!/bin/sh
# The layer check stops the build on a planted wrong include, and lets a planted right one build.
# Usage: LayerCheckTest.sh CMAKE BUILD_DIR
cmake=$1
build=$2

# Each wrong case: its target, the file and include the check must name, and what it plants.
check_refused() {
  target=$1
  expected=$2
  what=$3
  if output=$("$cmake" --build "$build" --target "$target" 2>&1); then
    echo "$output"
    echo "FAIL: $what built"
    exit 1
  fi
  if ! echo "$output" | grep -qF "$expected"; then
    echo "$output"
    echo "FAIL: the build stopped, but not for $what"
    exit 1
  fi
}

check_refused planted_wrong_include 'AnalysisUsesSegments.cpp: "segments/SegmentTable.h"' \
  "the planted include of segments/ in analysis/"
check_refused planted_upward_include 'SegmentsUsesSession.cpp: "session/EditorState.h"' \
  "the planted include of session/ in segments/"
if ! output=$("$cmake" --build "$build" --target planted_allowed_include 2>&1); then
  echo "$output"
  echo "FAIL: the planted file that uses only core/ did not build"
  exit 1
fi
echo "the check stops analysis/ including segments/ and segments/ including session/, and lets analysis/ include core/"
