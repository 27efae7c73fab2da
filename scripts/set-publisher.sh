#!/usr/bin/env bash
# Writes the publisher's addresses (packaging/publisher.env, or variables of the same names in the
# environment) into a source tree: the maintainer into debian/control, the top entry of
# debian/changelog and debian/copyright; the home page, the source location, where bugs go and the
# screenshot into debian/control, debian/copyright, debian/upstream/metadata and the AppStream
# metadata, each left out where it is empty. Running it again with the same addresses changes
# nothing. Usage: scripts/set-publisher.sh [SOURCE-TREE]   (default: this tree)
set -euo pipefail
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}
fail() { printf 'set-publisher: %s\n' "$*" >&2; exit 1; }
[[ -f $tree/debian/control && -f $tree/packaging/publisher.env ]] || fail "$tree is no Kribbelnest source tree"

names=(KRIBBELNEST_MAINTAINER_NAME KRIBBELNEST_MAINTAINER_EMAIL KRIBBELNEST_HOMEPAGE KRIBBELNEST_SOURCE
       KRIBBELNEST_BUGS KRIBBELNEST_SCREENSHOT)
declare -A from_environment=()
for name in "${names[@]}"; do
    [[ -n ${!name+set} ]] && from_environment[$name]=${!name}
done
# shellcheck source=packaging/publisher.env
source "$tree/packaging/publisher.env"
for name in "${!from_environment[@]}"; do printf -v "$name" '%s' "${from_environment[$name]}"; done

# The maintainer as Debian's tools find it: DEBEMAIL may also hold "Name <address>".
name=$KRIBBELNEST_MAINTAINER_NAME
email=$KRIBBELNEST_MAINTAINER_EMAIL
if [[ -z $name && -z $email ]]; then
    name=${DEBFULLNAME:-}
    email=${DEBEMAIL:-}
    if [[ $email =~ ^(.*[^[:space:]])[[:space:]]*\<([^<>]+)\>$ ]]; then
        [[ -n $name ]] || name=${BASH_REMATCH[1]}
        email=${BASH_REMATCH[2]}
    fi
fi
[[ -n $name ]] || name="Kribbelnest Maintainers"
[[ -n $email ]] || email="maintainers@example.org"

# Every value goes into a single line of a control file or an XML attribute-free element.
check_line() {
    [[ $2 != *[$'\n\r\t']* ]] || fail "$1 holds a line break or a tab"
}
check_url() {
    local what=$1 value=$2 schemes=$3
    [[ -z $value ]] && return 0
    check_line "$what" "$value"
    [[ $value =~ ^($schemes):[^[:space:]]+$ ]] || fail "$what is no ${schemes//|/ or } address: $value"
}
check_line "the maintainer's name" "$name"
[[ $name != *[\<\>,]* ]] || fail "the maintainer's name may not hold <, > or a comma: $name"
[[ $email =~ ^[^[:space:]@\<\>,]+@[^[:space:]@\<\>,]+\.[^[:space:]@\<\>,]+$ ]] ||
    fail "the maintainer's mail is no address: $email"
check_url KRIBBELNEST_HOMEPAGE "$KRIBBELNEST_HOMEPAGE" 'https|http'
check_url KRIBBELNEST_SOURCE "$KRIBBELNEST_SOURCE" 'https|http'
check_url KRIBBELNEST_BUGS "$KRIBBELNEST_BUGS" 'https|http|mailto'
check_url KRIBBELNEST_SCREENSHOT "$KRIBBELNEST_SCREENSHOT" 'https|http'
maintainer="$name <$email>"

# Replaces the lines of a file that match a pattern (all of them, and the line after each that
# continues it) by the given text, or inserts the text after the line matching an anchor.
# The text may be empty (the lines are removed) and may span several lines.
rewrite() {
    local file=$1 pattern=$2 anchor=$3 text=$4
    TEXT=$text awk -v pattern="$pattern" -v anchor="$anchor" '
        BEGIN { text = ENVIRON["TEXT"]; done = 0 }
        $0 ~ pattern { if (!done && text != "") print text; done = 1; next }
        { print }
        !done && anchor != "" && $0 ~ anchor { if (text != "") print text; done = 1 }
    ' "$file" >"$file.new"
    mv "$file.new" "$file"
}
field() { [[ -n $2 ]] && printf '%s: %s' "$1" "$2"; return 0; }
xml() {
    local value=${1//&/&amp;}
    value=${value//</&lt;}
    printf '%s' "${value//>/&gt;}"
}

control=$tree/debian/control
rewrite "$control" '^Maintainer:' '' "Maintainer: $maintainer"
rewrite "$control" '^Homepage:' '^Standards-Version:' "$(field Homepage "$KRIBBELNEST_HOMEPAGE")"

# The top entry's sign-off line names who made it; its date stays as it is.
changelog=$tree/debian/changelog
MAINTAINER=$maintainer awk '
    !done && /^ -- / { sub(/^ -- .*>  /, " -- " ENVIRON["MAINTAINER"] "  "); done = 1 }
    { print }' "$changelog" >"$changelog.new"
mv "$changelog.new" "$changelog"

copyright=$tree/debian/copyright
rewrite "$copyright" '^Upstream-Contact:' '' "Upstream-Contact: $maintainer"
rewrite "$copyright" '^Source:' '^Upstream-Contact:' "$(field Source "$KRIBBELNEST_SOURCE")"

bugs=$KRIBBELNEST_BUGS
metadata=$tree/debian/upstream/metadata
if [[ -n $bugs ]]; then
    mkdir -p "$(dirname "$metadata")"
    { echo "# Upstream metadata (DEP-12): where bugs go, from packaging/publisher.env."
      field Bug-Submit "$bugs"; echo; } >"$metadata"
else
    rm -f "$metadata"
    rmdir --ignore-fail-on-non-empty "$(dirname "$metadata")" 2>/dev/null || true
fi

metainfo=$tree/packaging/org.kribbelnest.Kribbelnest.metainfo.xml
urls=""
[[ -n $KRIBBELNEST_HOMEPAGE ]] && urls+="  <url type=\"homepage\">$(xml "$KRIBBELNEST_HOMEPAGE")</url>"$'\n'
[[ $bugs == http* ]] && urls+="  <url type=\"bugtracker\">$(xml "$bugs")</url>"$'\n'
rewrite "$metainfo" '^  <url type=' '^  <launchable ' "${urls%$'\n'}"
screenshots=""
if [[ -n $KRIBBELNEST_SCREENSHOT ]]; then
    screenshots="  <screenshots>
    <screenshot type=\"default\">
      <caption>The board: roll and bank at the top, the rules on the left, the dice on the right</caption>
      <caption xml:lang=\"de\">Das Spielbrett: oben Würfeln und Sichern, links die Regeln, rechts die Würfel</caption>
      <image type=\"source\" width=\"530\" height=\"450\">$(xml "$KRIBBELNEST_SCREENSHOT")</image>
    </screenshot>
  </screenshots>"
fi
# The screenshots block sits before the releases, with one blank line before it.
TEXT=$screenshots awk '
    BEGIN { text = ENVIRON["TEXT"] }
    /^  <screenshots>/ { skip = 1 }
    skip { if (/^  <\/screenshots>/) { skip = 0; dropblank = 1 } next }
    dropblank && /^$/ { dropblank = 0; next }
    /^  <releases>/ && text != "" { print text; print "" }
    { dropblank = 0; print }' "$metainfo" >"$metainfo.new"
mv "$metainfo.new" "$metainfo"

echo "set-publisher: $maintainer${KRIBBELNEST_HOMEPAGE:+, home page $KRIBBELNEST_HOMEPAGE}"
if [[ $email == *@example.org ]]; then
    echo "set-publisher: WARNING: the maintainer is still the placeholder $email;" \
        "set KRIBBELNEST_MAINTAINER_NAME and _EMAIL in packaging/publisher.env (or DEBFULLNAME and DEBEMAIL) before publishing" >&2
fi
