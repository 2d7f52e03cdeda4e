# Stands in for a check whose tool is missing, so that the run fails and says why instead of
# leaving the check out. Usage: cmake -DWHAT=<tool> -P missing_tool.cmake
message(FATAL_ERROR "${WHAT} is required for this check; scripts/setup-deps.sh installs it")
