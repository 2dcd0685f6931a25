# Installs the Debian packages the project needs when some are missing (sourced by the
# start, test and benchmark scripts). Uses sudo when not run as root.
tovarel_packages=(
    build-essential cmake ninja-build pkg-config git ccache
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools qt6-webengine-dev libqt6opengl6-dev
    qt6-base-private-dev
    libminizip-dev zlib1g-dev libqpdf-dev qt6-pdf-dev libwayland-dev wayland-protocols
    libenchant-2-dev hunspell-en-us hunspell
    poppler-utils qt6-translations-l10n
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils xdotool xclip openbox imagemagick fonts-noto-cjk fonts-dejavu-core unzip
    sway wtype grim wl-clipboard jq qt6-wayland
    strace
    dpkg-dev lintian desktop-file-utils
    at-spi2-core python3-pyatspi
)
tovarel_missing=()
for p in "${tovarel_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        tovarel_missing+=("$p")
    fi
done
if [ ${#tovarel_missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${tovarel_missing[*]}"
    tovarel_sudo=""
    [ "$(id -u)" -eq 0 ] || tovarel_sudo="sudo"
    $tovarel_sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $tovarel_sudo apt-get install -y -qq "${tovarel_missing[@]}"
fi
