#!/bin/sh
# The packages' version (debian/changelog) is the project's, so that a new
# version cannot ship under the old number (debian/rules refuses it too, but
# only in a package build).
#   version_test.sh SOURCE PROJECT_VERSION
set -u
SOURCE=$1 PROJECT_VERSION=$2
debian=$(dpkg-parsechangelog -l "$SOURCE/debian/changelog" -S Version) || exit 1
if [ "$debian" != "$PROJECT_VERSION" ]; then
  echo "FAIL: debian/changelog says $debian, the project $PROJECT_VERSION: add a changelog entry"
  exit 1
fi
echo PASS
