#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the programs need.
# Idempotent: asks apt only for what is missing, and refreshes the lists only then.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git python3 clang
  # links the many test programs fast
  mold
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # Qt 5 and its translation tools
  qtbase5-dev qttools5-dev-tools qttranslations5-l10n
  # Qt's image plugins of a Debian desktop (TIFF, WebP, TGA, WBMP, ICNS, MNG; SVG): the picture
  # windows' bounds are tested against every format they bring
  qt5-image-formats-plugins libqt5svg5
  # Boost
  libboost-dev libboost-system-dev libboost-thread-dev libboost-filesystem-dev
  libboost-regex-dev libboost-date-time-dev
  # protocol, logging, transport
  libjsoncpp-dev libgoogle-glog-dev libcurl4-openssl-dev libprotobuf-dev protobuf-compiler
  zlib1g-dev libminizip-dev libsimpleini-dev
  # the signatures of update packages (RSA-PSS through the EVP interface)
  libssl-dev
  # the update protocol's round trips against Python's protobuf runtime
  python3-protobuf
  # the update service's ZeroMQ endpoint, driven from Python
  python3-zmq
  # the certificates of the fake update cloud and of the fake cloud drive
  openssl
  # the main program reads the font configuration ahead of its window
  libfontconfig-dev
  # media
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libavcodec-dev libavformat-dev libavutil-dev
  libswresample-dev libswscale-dev libx264-dev libjpeg-dev ffmpeg
  # the camera library's recordings take their sound from ALSA through libavdevice
  libavdevice-dev
  # desktop stand-ins: X11 capture and input, QR codes, device events
  libx11-dev libxext-dev libxtst-dev libqrencode-dev libudev-dev
  # the elevated service: the user of the active local session (logind's sd-login) and the socket
  # systemd hands it (sd_listen_fds)
  libsystemd-dev
  # screen capture: display changes (RandR) and keeping the screen awake (XScreenSaverSuspend)
  libxrandr-dev libxss-dev
  # reads QR codes back in the tests
  zbar-tools
  # writes the EXIF sample photos of the image tests and reads them back for comparison
  libimage-exiftool-perl
  # headless display and network namespaces for the tests; a window manager and a focus reader
  # for the window-activation tests
  xvfb xauth iproute2 openbox xdotool
  # the primary monitor for absolute pointer moves; xev and xprop watch the desktop in the service tests
  libxrandr-dev x11-utils
  xcompmgr  # compositing on the headless display, for the screen annotation tests
  # a second window manager (Xfce's, with a compositor of its own) for the presenter overlays and the
  # slide shows in LibreOffice Impress
  xfwm4
  # the main window: a tray host for its tray icon; the CJK font of the Chinese texts, which the
  # interface's "Microsoft YaHei" and the video window's text use; screenshots in the tests
  trayer fonts-wqy-microhei imagemagick
  # the camera tests read V4L2 controls back with v4l2-ctl
  v4l-utils
  # the camera's image operations are checked against numpy
  python3-numpy
  # the fake AirPlay sender reads its streams' packets out of files made by ffmpeg
  python3-av
  # the main window's widgets read back through AT-SPI in the tests
  dbus-daemon at-spi2-core python3-dbus
  # the magnifier's zoom window: Composite pixmaps scaled by XRender, repainted on Damage; the
  # tests' stand-in for GNOME Shell's magnifier runs a GLib main loop
  libxcomposite-dev libxrender-dev libxdamage-dev python3-gi
  # the update service's delta benchmark compares against unzip
  unzip
  # slide shows in LibreOffice Impress: the office, and the UNO binding of the system's python3 that
  # the automation layer's helper process speaks it with
  libreoffice-impress
  python3-uno
  # the package's checks: systemd-analyze reads the update service's unit, xmllint holds the polkit
  # action to polkit's own DTD; dpkg-shlibdeps gives the package its dependencies
  systemd libxml2-utils polkitd dpkg-dev
  # the package's check: lintian reads it as Debian's archive would; the package is installed into
  # an isolated copy of this system, which must hold what it depends on
  lintian pkexec
  # ... as an administrator meets it: through sudo, with ufw active; Debian's verdict on the
  # hardening of every program (hardening-check)
  sudo ufw devscripts
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
