#!/usr/bin/env bash
# Installs the Debian packages Zelqo builds, tests and runs with. Only what is
# missing is installed, so a second run costs one dpkg query.
set -euo pipefail

PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-websockets-dev qt6-multimedia-dev
  libsqlite3-dev sqlite3 zlib1g-dev libjpeg62-turbo-dev libssl-dev
  libzip-dev zipcmp zipmerge ziptool libxlsxwriter-dev libcurl4-openssl-dev
  libfftw3-dev libasound2-dev fonts-dejavu-core
  # System-wide hot keys: key grabs on the X11 root window.
  libxcb1-dev libxcb-keysyms1-dev
  # Real peers and real windows for the tests.
  xvfb xauth xdotool imagemagick libhamlib-utils socat netcat-openbsd hamradio-files
  # The label program's tests read its PDF files back with pdftotext.
  poppler-utils
  # The public IOTA list CountryData/DxccIota.txt is made from (only its
  # ctyfiles/iota.tbl is read).
  cqrlog-data
  # The installed desktop files are checked: AppStream metadata, the desktop
  # entry; `make package` takes the package's dependencies from dpkg-shlibdeps.
  appstream desktop-file-utils dpkg-dev
  # scripts/check-package.sh: the package checker, and the fresh Debian 12
  # of its --fresh-debian check.
  lintian debootstrap
  # Info-ZIP, the independent archive writer and checker of the backup tests.
  zip unzip
  # Independent DBF writers and readers that the table tests check against.
  python3-dbf python3-dbfread shapelib
  # Independent readers of our XML and spreadsheet exports.
  libxml2-utils python3-openpyxl
  # A real SNTP server on loopback for the time synchronisation test.
  chrony
  # QSL scanning runs SANE's scanimage; the tests scan from its test backend.
  sane-utils
  # Radio back-end peers: a TCI server script and flrig's XML-RPC server.
  python3-websockets flrig
  # The decoder-link test talks to a real WSJT-X.
  wsjtx
  # The fldigi link and terminal engine tests talk to a real fldigi.
  fldigi
  # The log file type is registered in the shared MIME database.
  shared-mime-info
  # The calculator's distances are checked against GeographicLib's GeodSolve,
  # update downloads against minisign signatures, e-mail against aiosmtpd.
  geographiclib-tools minisign python3-aiosmtpd
  # The LoTW upload signs with TrustedQSL; its test runs the real tqsl.
  trustedqsl
  # Sound: volumes through libpulse; the sound tests run a private PulseAudio
  # server, make and check WAV files with sox and speak test messages with espeak-ng.
  libpulse-dev pulseaudio pulseaudio-utils sox espeak-ng
)

# One query for every package; those it does not report installed are missing.
declare -A installed=()
while read -r package status; do
  if [ "$status" = "installed" ]; then
    installed[$package]=1
  fi
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null)

missing=()
for package in "${PACKAGES[@]}"; do
  if [ -z "${installed[$package]:-}" ]; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
