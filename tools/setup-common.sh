# Shared by run.sh and test.sh: install what is missing, configure and build.
# Sourced, not run.

TARVIK_PACKAGES=(
    build-essential cmake ninja-build lld
    qt6-base-dev libqt6opengl6-dev qt6-image-formats-plugins libgl-dev libgl1-mesa-dri
    libgtest-dev libbenchmark-dev
    zlib1g-dev libsquish-dev libtinyobjloader-dev
    xvfb xauth fonts-dejavu-core locales
    imagemagick assimp-testmodels
)

tarvik_install_packages() {
    local missing=()
    local p
    for p in "${TARVIK_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

tarvik_build() {
    local top=$1 build=$2
    shift 2
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$build" --parallel "$(nproc)"
}
