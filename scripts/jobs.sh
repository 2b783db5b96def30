# Sourced by the build scripts: the number of build jobs, from CORDALIS_JOBS (a whole number
# above 0) or else the number of processors.
jobs=${CORDALIS_JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "CORDALIS_JOBS must be a whole number above 0, not \"$jobs\"" >&2
  exit 2
fi
