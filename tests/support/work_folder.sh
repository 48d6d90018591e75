# Sourced by the test scripts that work in a folder named on their command line, which they empty
# before a run: only a folder they made themselves is emptied.
#
# as_named VAR PATH: sets VAR to PATH as a name that no command takes for an option and cd takes
# as it stands: PATH itself when absolute, else "./PATH" ("cd -" goes to the previous folder,
# "cd --" home, a plain name may be found in CDPATH, and "-/x" is an option of dirname).
as_named() {
  case $2 in
    /*) printf -v "$1" '%s' "$2" ;;
    *) printf -v "$1" '%s' "./$2" ;;
  esac
}

# take_work_folder DIR NAME: makes DIR (with its parents) when it is missing; an empty folder is
# taken as it is; a folder that holds the marker file .NAME (left by an earlier run of the
# script called NAME) is emptied. The marker is then written into it, and work_folder holds the
# path the script is to work on, DIR as_named gives it. Anything else at DIR (a folder that holds files
# without the marker, or no folder) is refused with one line on stderr naming that path,
# "NAME: PATH: ...", and status 2, DIR left as it was.
take_work_folder() {
  local dir name=$2 marker=".$2" entries
  work_folder=
  as_named dir "$1"
  if [ -e "$dir" ] || [ -L "$dir" ]; then
    if [ ! -d "$dir" ]; then
      echo "$name: $dir: not a folder (the work folder must be a new, an empty or an earlier work folder of $name)" >&2
      return 2
    fi
    if [ -f "$dir/$marker" ]; then
      # The trailing slash: a link to the folder is followed, not removed.
      find "$dir/" -mindepth 1 -maxdepth 1 ! -name "$marker" -exec rm -rf -- {} + || {
        echo "$name: $dir: could not empty the earlier work folder" >&2
        return 2
      }
    else
      if ! entries=$(ls -A -- "$dir" 2>/dev/null); then
        echo "$name: $dir: cannot be read" >&2
        return 2
      fi
      if [ -n "$entries" ]; then
        echo "$name: $dir: holds files $name did not make (no $marker in it); it empties its work folder: name a new or an empty one" >&2
        return 2
      fi
    fi
  fi
  mkdir -p -- "$dir" &&
    printf 'A work folder of %s: its next run empties this folder.\n' "$name" >"$dir/$marker" || {
    echo "$name: $dir: cannot be made or written" >&2
    return 2
  }
  work_folder=$dir
}
