# fish completion for brambleworx

function __brambleworx_checking
    string match -q -r -- '^--check(=|$)' (commandline -opc)
end

function __brambleworx_self_checking
    contains -- --self-check (commandline -opc)
end

function __brambleworx_importing
    string match -q -r -- '^--import-csv(=|$)' (commandline -opc)
end

function __brambleworx_headless
    __brambleworx_checking; or __brambleworx_self_checking; or __brambleworx_importing
end

# The window's options, then the check's and the self-check's: a new option is a line in one list.
complete -c brambleworx -f
complete -c brambleworx -n 'not __brambleworx_headless' -s h -l help -d 'Print the usage and the options, and end'
complete -c brambleworx -n 'not __brambleworx_headless' -s v -l version -d "Print the program's version, and end"
complete -c brambleworx -n 'not __brambleworx_headless' -l search-box -d 'Open the main window with the cursor in its search box'
complete -c brambleworx -n 'not __brambleworx_headless' -l check -d 'Search the sites for TITLE without a window'
complete -c brambleworx -n 'not __brambleworx_headless' -l self-check -d "Check that the sites' searches work, without a window"
complete -c brambleworx -n 'not __brambleworx_headless' -l import-csv -r -F -d 'Merge the CSV files of checks into the results history'
complete -c brambleworx -n 'not __brambleworx_headless' -a true -d 'The start-up switch: a click ends the splash at once'

complete -c brambleworx -n __brambleworx_checking -l sites -x -a 'checked all' -d 'The sites to search'
complete -c brambleworx -n __brambleworx_self_checking -l sites -x -a 'all mine' -d 'The sites to check'
complete -c brambleworx -n __brambleworx_headless -l csv -r -F -d 'Write the verdicts to FILE (- is standard output)'
complete -c brambleworx -n '__brambleworx_checking; or __brambleworx_self_checking' -l format -x -a 'csv json' -d 'Write the verdicts as CSV or as JSON lines'
complete -c brambleworx -n __brambleworx_headless -l report -r -F -d 'Write the HTML report to FILE'
complete -c brambleworx -n __brambleworx_checking -l title -x -d 'One more title to search for'
complete -c brambleworx -n __brambleworx_checking -l titles -r -F -d 'Search for each title in FILE, one a line'
complete -c brambleworx -n __brambleworx_checking -l parallel -x -a '1 2 4 8 16' -d 'Pages open at once, each on a host of its own'
complete -c brambleworx -n __brambleworx_checking -l changes -d 'Write only the sites whose verdict changed'
complete -c brambleworx -n '__brambleworx_checking; or __brambleworx_self_checking' -l shard -x -d 'Take only the K-th of N parts of the sites (K/N)'
complete -c brambleworx -n __brambleworx_importing -F
complete -c brambleworx -n __brambleworx_importing -l force -d 'Import the runs the results history holds already once more'
complete -c brambleworx -n __brambleworx_headless -l verbose -d "Print the browser engine's messages on standard error too"
complete -c brambleworx -n __brambleworx_headless -l quiet -d 'Print nothing on standard error but errors'
