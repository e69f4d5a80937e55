# fish completion for brambleworx

function __brambleworx_checking
    string match -q -r -- '^--check(=|$)' (commandline -opc)
end

# The window's options, then the check's: a new option is a line in one list.
complete -c brambleworx -f
complete -c brambleworx -n 'not __brambleworx_checking' -s h -l help -d 'Print the usage and the options, and end'
complete -c brambleworx -n 'not __brambleworx_checking' -s v -l version -d "Print the program's version, and end"
complete -c brambleworx -n 'not __brambleworx_checking' -l search-box -d 'Open the main window with the cursor in its search box'
complete -c brambleworx -n 'not __brambleworx_checking' -l check -x -d 'Search the sites for TITLE without a window'
complete -c brambleworx -n 'not __brambleworx_checking' -a true -d 'The start-up switch: a click ends the splash at once'

complete -c brambleworx -n __brambleworx_checking -l sites -x -a 'checked all' -d 'The sites to search'
complete -c brambleworx -n __brambleworx_checking -l csv -r -F -d 'Write the CSV to FILE (- is standard output)'
