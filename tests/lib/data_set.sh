# A data set's base for the end-to-end runs, sourced by them:
#   demo_data_base DEMO_DIR DEST
# copies the demo's tables but its script and window lists (each run brings
# its own logicScript.tab and ui.tab), and the logo, language configuration
# and filter list every start-up reads.
demo_data_base() {
  local demo=$1 dest=$2 f
  for f in "$demo"/tables/*.tab; do
    case "$(basename "$f")" in logicScript.tab | ui.tab) ;; *) cp "$f" "$dest/" ;; esac
  done
  cp "$demo/logo.png" "$demo/MultilingualConfig.txt" "$demo/TextureFilterNearest.txt" "$dest/"
}
