<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BackupStore</name>
    <message>
        <source>%1 is not a directory.</source>
        <translation>%1 ist kein Verzeichnis.</translation>
    </message>
    <message>
        <source>%1 belongs to another user.</source>
        <translation>%1 gehört einem anderen Benutzer.</translation>
    </message>
    <message>
        <source>The kept version %1 is damaged or gone.</source>
        <translation>Die aufbewahrte Version %1 ist beschädigt oder fehlt.</translation>
    </message>
    <message>
        <source>Couldn&apos;t open file %1 for restoring it.</source>
        <translation>Die Datei %1 konnte zum Wiederherstellen nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Couldn&apos;t keep a backup of file %1, so it was not restored: %2</source>
        <translation>Von der Datei %1 konnte keine Sicherung aufbewahrt werden, daher wurde sie nicht wiederhergestellt: %2</translation>
    </message>
    <message>
        <source>Couldn&apos;t write file %1.</source>
        <translation>Die Datei %1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Couldn&apos;t remove file %1.</source>
        <translation>Die Datei %1 konnte nicht entfernt werden.</translation>
    </message>
</context>
<context>
    <name>DefinitionText</name>
    <message>
        <source>The file holds this value in bytes that are not UTF-8 text.</source>
        <translation>Die Datei enthält diesen Wert in Bytes, die kein UTF-8-Text sind.</translation>
    </message>
    <message>
        <source>The file&apos;s value is not one complete shell word.</source>
        <translation>Der Wert in der Datei ist kein vollständiges Shell-Wort.</translation>
    </message>
    <message>
        <source>The file&apos;s value holds a line break.</source>
        <translation>Der Wert in der Datei enthält einen Zeilenumbruch.</translation>
    </message>
    <message>
        <source>The file&apos;s value begins or ends with white space, which an edit would drop.</source>
        <translation>Der Wert in der Datei beginnt oder endet mit Leerraum, der bei einer Änderung verloren ginge.</translation>
    </message>
    <message>
        <source>The file&apos;s value uses $&apos;...&apos; or $&quot;...&quot; quoting.</source>
        <translation>Der Wert in der Datei verwendet die Quotierung $&apos;...&apos; oder $&quot;...&quot;.</translation>
    </message>
    <message>
        <source>The file&apos;s value has a tilde form that bash and dash read differently.</source>
        <translation>Der Wert in der Datei enthält eine Tilde-Form, die bash und dash unterschiedlich lesen.</translation>
    </message>
    <message>
        <source>The file&apos;s value has unquoted braces, which bash and dash read differently.</source>
        <translation>Der Wert in der Datei enthält ungeschützte geschweifte Klammern, die bash und dash unterschiedlich lesen.</translation>
    </message>
    <message>
        <source>The file&apos;s value has a substitution that would read differently between double quotes.</source>
        <translation>Der Wert in der Datei enthält eine Ersetzung, die in doppelten Anführungszeichen anders gelesen würde.</translation>
    </message>
    <message>
        <source>The file&apos;s value uses a shell form the editor does not take apart.</source>
        <translation>Der Wert in der Datei verwendet eine Shell-Form, die der Editor nicht zerlegt.</translation>
    </message>
</context>
<context>
    <name>Eve</name>
    <message>
        <source>Vutra environment variable editor</source>
        <translation>Vutra-Editor für Umgebungsvariablen</translation>
    </message>
    <message>
        <source>Vutra env editor</source>
        <translation>Vutra-Umgebungseditor</translation>
    </message>
    <message>
        <source>Changes were saved successfully!</source>
        <translation>Die Änderungen wurden erfolgreich gespeichert!</translation>
    </message>
    <message>
        <source>Changes were saved</source>
        <translation>Änderungen gespeichert</translation>
    </message>
    <message>
        <source>Changes were saved and will be applied after restarting a session!</source>
        <translation>Die Änderungen wurden gespeichert und werden nach einem Neustart der Sitzung wirksam!</translation>
    </message>
    <message>
        <source>Attention!</source>
        <translation>Achtung!</translation>
    </message>
    <message>
        <source>Unable to save changes - file access denied!</source>
        <translation>Die Änderungen konnten nicht gespeichert werden – Zugriff auf die Datei verweigert!</translation>
    </message>
    <message>
        <source>Do you really want to reset?</source>
        <translation>Möchten Sie wirklich alles zurücksetzen?</translation>
    </message>
    <message>
        <source>All changes were reseted!</source>
        <translation>Alle Änderungen wurden zurückgesetzt!</translation>
    </message>
    <message>
        <source>Changes are not saved!</source>
        <translation>Änderungen nicht gespeichert!</translation>
    </message>
    <message>
        <source>Do you want to save your changes?
 (Changes will be applied after restarting a session)</source>
        <translation>Möchten Sie Ihre Änderungen speichern?
 (Die Änderungen werden nach einem Neustart der Sitzung wirksam)</translation>
    </message>
    <message>
        <source>Do you really want to delete a variable?</source>
        <translation>Möchten Sie die Variable wirklich löschen?</translation>
    </message>
    <message>
        <source> (bash)</source>
        <translation> (bash)</translation>
    </message>
    <message>
        <source> (*csh)</source>
        <translation> (*csh)</translation>
    </message>
    <message>
        <source>Apply changes now?</source>
        <translation>Änderungen jetzt anwenden?</translation>
    </message>
    <message>
        <source>Do you want to save data and apply changes now?</source>
        <translation>Möchten Sie die Daten speichern und die Änderungen jetzt anwenden?</translation>
    </message>
    <message>
        <source>New settings have been applied!</source>
        <translation>Die neuen Einstellungen wurden übernommen!</translation>
    </message>
    <message>
        <source>Do you really want to delete SYSTEM variable located at file 
%1 ?</source>
        <translation>Möchten Sie die SYSTEM-Variable aus der Datei 
%1 wirklich löschen?</translation>
    </message>
    <message>
        <source>Check Where It Applies</source>
        <translation>Prüfen, wo es gilt</translation>
    </message>
    <message>
        <source>There are no changed or saved variables to check.</source>
        <translation>Es gibt keine geänderten oder gespeicherten Variablen zu prüfen.</translation>
    </message>
    <message>
        <source>1 variable</source>
        <translation>1 Variable</translation>
    </message>
    <message numerus="yes">
        <source>%n variables</source>
        <translation>
            <numerusform>%n Variable</numerusform>
            <numerusform>%n Variablen</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 of %2 variables</source>
        <translation>%1 von %2 Variablen</translation>
    </message>
    <message>
        <source>This drops 1 unsaved change.</source>
        <translation>Dabei geht 1 ungespeicherte Änderung verloren.</translation>
    </message>
    <message numerus="yes">
        <source>This drops %n unsaved changes.</source>
        <translation>
            <numerusform>Dabei geht %n ungespeicherte Änderung verloren.</numerusform>
            <numerusform>Dabei gehen %n ungespeicherte Änderungen verloren.</numerusform>
        </translation>
    </message>
    <message>
        <source>The table is read again after a restore, and your unsaved changes will be lost. Restore anyway?</source>
        <translation>Nach dem Wiederherstellen wird die Tabelle neu eingelesen, und Ihre ungespeicherten Änderungen gehen verloren. Trotzdem wiederherstellen?</translation>
    </message>
    <message>
        <source>%1 is back as it was before the save of %2.</source>
        <translation>%1 ist wieder so wie vor dem Speichern vom %2.</translation>
    </message>
    <message>
        <source>Edit %1</source>
        <translation>%1 bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Rückgängig: %1</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Wiederholen: %1</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation>%1 hinzufügen</translation>
    </message>
    <message>
        <source>Delete %1</source>
        <translation>%1 löschen</translation>
    </message>
    <message>
        <source>No start-up file that this editor reads defines %1, so deleting it lasts only until the next session.</source>
        <translation>Keine Startdatei, die dieser Editor liest, definiert %1; das Löschen gilt daher nur bis zur nächsten Sitzung.</translation>
    </message>
    <message>
        <source>Variable exists</source>
        <translation>Variable vorhanden</translation>
    </message>
    <message>
        <source>There is already a variable %1. Do you want to edit it instead?</source>
        <translation>Es gibt bereits eine Variable %1. Möchten Sie stattdessen diese bearbeiten?</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>The edit replaces the value as a whole.</source>
        <translation>Die Bearbeitung ersetzt den Wert als Ganzes.</translation>
    </message>
</context>
<context>
    <name>EveModel</name>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Herkunft</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Request of confirmation</source>
        <translation>Bestätigung erforderlich</translation>
    </message>
    <message>
        <source>Really change the value of system variable?</source>
        <translation>Den Wert der Systemvariablen wirklich ändern?</translation>
    </message>
    <message>
        <source>__new__</source>
        <translation>__neu__</translation>
    </message>
    <message>
        <source>VALUE</source>
        <translation>WERT</translation>
    </message>
    <message>
        <source>The current user&apos;s home directory; the default for the cd built-in. The value of this variable is also used by tilde expansion.</source>
        <translation>Das Home-Verzeichnis des aktuellen Benutzers; das Standardziel des eingebauten Befehls cd. Der Wert dieser Variablen wird auch bei der Tilde-Expansion verwendet.</translation>
    </message>
    <message>
        <source>Your logname</source>
        <translation>Ihr Anmeldename</translation>
    </message>
    <message>
        <source>Your shell</source>
        <translation>Ihre Shell</translation>
    </message>
    <message>
        <source>A colon-separated list of directories in which the cd built-in looks for the destination directory.</source>
        <translation>Eine durch Doppelpunkte getrennte Liste von Verzeichnissen, in denen der eingebaute Befehl cd nach dem Zielverzeichnis sucht.</translation>
    </message>
    <message>
        <source>The characters that separate fields when the shell splits words after expansion and when the read built-in splits lines into words.</source>
        <translation>Die Zeichen, die Felder trennen, wenn die Shell nach einer Expansion Wörter aufteilt und wenn der eingebaute Befehl read Zeilen in Wörter zerlegt.</translation>
    </message>
    <message>
        <source>A mail file or Maildir directory in which the shell watches for new mail when MAILPATH is not set.</source>
        <translation>Eine Postfachdatei oder ein Maildir-Verzeichnis, in dem die Shell nach neuen E-Mails sieht, wenn MAILPATH nicht gesetzt ist.</translation>
    </message>
    <message>
        <source>A colon-separated list of files that the shell checks for new mail.</source>
        <translation>Eine durch Doppelpunkte getrennte Liste von Dateien, die die Shell auf neue E-Mails prüft.</translation>
    </message>
    <message>
        <source>The value of the last option argument processed by the getopts built-in.</source>
        <translation>Der Wert des letzten Optionsarguments, das der eingebaute Befehl getopts verarbeitet hat.</translation>
    </message>
    <message>
        <source>The index of the next argument to be processed by the getopts built-in.</source>
        <translation>Der Index des nächsten Arguments, das der eingebaute Befehl getopts verarbeiten wird.</translation>
    </message>
    <message>
        <source>A colon-separated list of directories in which the shell looks for commands.</source>
        <translation>Eine durch Doppelpunkte getrennte Liste von Verzeichnissen, in denen die Shell nach Befehlen sucht.</translation>
    </message>
    <message>
        <source>The primary prompt string.</source>
        <translation>Die primäre Eingabeaufforderung.</translation>
    </message>
    <message>
        <source>The secondary prompt string, shown when a command needs more input; the default is &quot;&gt; &quot;.</source>
        <translation>Die sekundäre Eingabeaufforderung, die erscheint, wenn ein Befehl weitere Eingaben benötigt; die Vorgabe ist „&gt; “.</translation>
    </message>
    <message>
        <source>The full file name used to invoke this instance of bash.</source>
        <translation>Der vollständige Dateiname, mit dem diese Instanz der bash aufgerufen wurde.</translation>
    </message>
    <message>
        <source>A file of commands that bash reads to initialise itself before it runs a shell script.</source>
        <translation>Eine Datei mit Befehlen, die die bash zu ihrer Initialisierung liest, bevor sie ein Shell-Skript ausführt.</translation>
    </message>
    <message>
        <source>The version of this instance of bash.</source>
        <translation>Die Version dieser Instanz der bash.</translation>
    </message>
    <message>
        <source>A read-only array whose members hold the version information of this instance of bash.</source>
        <translation>Ein schreibgeschütztes Array, dessen Elemente die Versionsinformationen dieser Instanz der bash enthalten.</translation>
    </message>
    <message>
        <source>The width of the terminal, used by the select command to print selection lists and updated by an interactive shell when the window size changes.</source>
        <translation>Die Breite des Terminals; der Befehl select gibt damit Auswahllisten aus, und eine interaktive Shell passt sie an, wenn sich die Fenstergröße ändert.</translation>
    </message>
    <message>
        <source>The index into COMP_WORDS of the word under the cursor, available to functions run by programmable completion.</source>
        <translation>Der Index des Wortes unter dem Cursor in COMP_WORDS, verfügbar für Funktionen, die von der programmierbaren Vervollständigung aufgerufen werden.</translation>
    </message>
    <message>
        <source>The current command line, available to functions and commands run by programmable completion.</source>
        <translation>Die aktuelle Befehlszeile, verfügbar für Funktionen und Befehle, die von der programmierbaren Vervollständigung aufgerufen werden.</translation>
    </message>
    <message>
        <source>The numeric user ID of the current user, set when the shell starts and read-only.</source>
        <translation>Die numerische Benutzerkennung des aktuellen Benutzers; beim Start der Shell gesetzt und schreibgeschützt.</translation>
    </message>
    <message>
        <source>The nesting level of the shell, incremented by one each time a new instance of bash starts.</source>
        <translation>Die Verschachtelungstiefe der Shell; sie wird bei jedem Start einer neuen Instanz der bash um eins erhöht.</translation>
    </message>
    <message>
        <source>A read-only, colon-separated list of the shell options enabled with set -o.</source>
        <translation>Eine schreibgeschützte, durch Doppelpunkte getrennte Liste der mit set -o eingeschalteten Shell-Optionen.</translation>
    </message>
    <message>
        <source>The line of input read by the read built-in when it is given no variable name.</source>
        <translation>Die Eingabezeile, die der eingebaute Befehl read liest, wenn ihm kein Variablenname übergeben wird.</translation>
    </message>
    <message>
        <source>GHOSTSCRIPT library.</source>
        <translation>GHOSTSCRIPT-Bibliothek.</translation>
    </message>
    <message>
        <source>The format in which the shell shows the timing information of a pipeline prefixed with the time reserved word.</source>
        <translation>Das Format, in dem die Shell die Zeitmessung einer Pipeline anzeigt, der das reservierte Wort time vorangestellt ist.</translation>
    </message>
    <message>
        <source>Each time this parameter is referenced, a random integer between 0 and 32767 is generated. Assigning a value to this variable seeds the random number generator.</source>
        <translation>Bei jedem Zugriff auf diesen Parameter wird eine zufällige ganze Zahl zwischen 0 und 32767 erzeugt. Eine Zuweisung an diese Variable setzt den Startwert des Zufallszahlengenerators.</translation>
    </message>
    <message>
        <source>The current working directory as set by the cd built-in.</source>
        <translation>Das aktuelle Arbeitsverzeichnis, wie es der eingebaute Befehl cd gesetzt hat.</translation>
    </message>
    <message>
        <source>A command that the shell runs before it shows each primary prompt.</source>
        <translation>Ein Befehl, den die Shell jedes Mal ausführt, bevor sie die primäre Eingabeaufforderung anzeigt.</translation>
    </message>
    <message>
        <source>The process ID of the shell&apos;s parent process, read-only.</source>
        <translation>Die Prozesskennung des Elternprozesses der Shell; schreibgeschützt.</translation>
    </message>
    <message>
        <source>A string that describes the operating system on which bash runs.</source>
        <translation>Eine Zeichenkette, die das Betriebssystem beschreibt, auf dem die bash läuft.</translation>
    </message>
    <message>
        <source>Used to determine the locale category for any category not specifically selected with a variable starting with LC_.</source>
        <translation>Bestimmt die Locale für jede Kategorie, die nicht eigens mit einer Variablen ausgewählt wird, deren Name mit LC_ beginnt.</translation>
    </message>
    <message>
        <source>Overrides LANG and every other LC_ variable that selects a locale category.</source>
        <translation>Hat Vorrang vor LANG und jeder anderen LC_-Variablen, die eine Locale-Kategorie auswählt.</translation>
    </message>
    <message>
        <source>The name of the current host, set by the shell when it starts.</source>
        <translation>Der Name des aktuellen Rechners; von der Shell bei ihrem Start gesetzt.</translation>
    </message>
    <message>
        <source>A colon-separated list of values, such as ignorespace, ignoredups and erasedups, that controls how commands are saved in the history list.</source>
        <translation>Eine durch Doppelpunkte getrennte Liste von Werten wie ignorespace, ignoredups und erasedups, die steuert, wie Befehle in der Befehlshistorie gespeichert werden.</translation>
    </message>
    <message>
        <source>The login name of the current user.</source>
        <translation>Der Anmeldename des aktuellen Benutzers.</translation>
    </message>
    <message>
        <source>The process ID of the running ssh-agent, which ssh-agent -k uses to find the agent to stop.</source>
        <translation>Die Prozesskennung des laufenden ssh-agent, über die ssh-agent -k den zu beendenden Agenten findet.</translation>
    </message>
    <message>
        <source>Stores the desktop name.. kde, gnome or something else.</source>
        <translation>Enthält den Namen der Arbeitsumgebung: kde, gnome oder eine andere.</translation>
    </message>
    <message>
        <source>XDG_SESSION_COOKIE: Variable set by XDG_Utils package.</source>
        <translation>XDG_SESSION_COOKIE: Vom Paket XDG_Utils gesetzte Variable.</translation>
    </message>
    <message>
        <source>XDG_DATA_DIRS: A colon-separated list of directories, in order of preference, that are searched for data files besides the user&apos;s own data directory.</source>
        <translation>XDG_DATA_DIRS: Eine nach Vorrang geordnete, durch Doppelpunkte getrennte Liste von Verzeichnissen, die außer dem eigenen Datenverzeichnis des Benutzers nach Datendateien durchsucht werden.</translation>
    </message>
    <message>
        <source>XCURSOR_THEME: The name of the mouse cursor theme that the X cursor library loads.</source>
        <translation>XCURSOR_THEME: Der Name des Mauszeiger-Designs, das die X-Cursor-Bibliothek lädt.</translation>
    </message>
    <message>
        <source>XAUTHORITY: The file that holds the authorization data for connecting to the X server; ~/.Xauthority when it is not set.</source>
        <translation>XAUTHORITY: Die Datei mit den Berechtigungsdaten für die Verbindung zum X-Server; ~/.Xauthority, wenn die Variable nicht gesetzt ist.</translation>
    </message>
    <message>
        <source>WINDOWPATH: The number of the virtual terminal on which the session&apos;s X server runs, set by xinit or the display manager.</source>
        <translation>WINDOWPATH: Die Nummer des virtuellen Terminals, auf dem der X-Server der Sitzung läuft; von xinit oder dem Anmeldemanager gesetzt.</translation>
    </message>
    <message>
        <source>WINDOWID: The X window ID of the terminal emulator window in which the shell runs.</source>
        <translation>WINDOWID: Die X-Fensterkennung des Terminalfensters, in dem die Shell läuft.</translation>
    </message>
    <message>
        <source>USERNAME: Name of logined user.</source>
        <translation>USERNAME: Name des angemeldeten Benutzers.</translation>
    </message>
    <message>
        <source>TERM: The type of the terminal, used to look up its capabilities in the terminfo database.</source>
        <translation>TERM: Der Typ des Terminals, unter dem seine Fähigkeiten in der terminfo-Datenbank nachgeschlagen werden.</translation>
    </message>
    <message>
        <source>SSH_AUTH_SOCK: The path of the socket through which ssh and related programs talk to the authentication agent.</source>
        <translation>SSH_AUTH_SOCK: Der Pfad des Sockets, über den ssh und verwandte Programme mit dem Authentifizierungsagenten kommunizieren.</translation>
    </message>
    <message>
        <source>SESSION_MANAGER: The network addresses at which applications reach the X session manager.</source>
        <translation>SESSION_MANAGER: Die Netzwerkadressen, unter denen Anwendungen den X-Sitzungsverwalter erreichen.</translation>
    </message>
    <message>
        <source>OLDPWD: The previous working directory as set by the cd built-in.</source>
        <translation>OLDPWD: Das vorherige Arbeitsverzeichnis, wie es der eingebaute Befehl cd gesetzt hat.</translation>
    </message>
    <message>
        <source>LS_COLORS: The colours in which ls shows file names by type and extension, usually set with dircolors.</source>
        <translation>LS_COLORS: Die Farben, in denen ls Dateinamen nach Typ und Endung anzeigt; meist mit dircolors gesetzt.</translation>
    </message>
    <message>
        <source>LANGUAGE: A colon-separated list of languages, in order of preference, in which GNU gettext looks for translated messages.</source>
        <translation>LANGUAGE: Eine nach Vorrang geordnete, durch Doppelpunkte getrennte Liste von Sprachen, in denen GNU gettext nach übersetzten Meldungen sucht.</translation>
    </message>
    <message>
        <source>ID of instance of Midnight Commander.</source>
        <translation>Kennung der laufenden Instanz des Midnight Commander.</translation>
    </message>
    <message>
        <source>KONSOLE_DCOP_SESSION: The DCOP reference of the Konsole session in which the shell runs, for scripts that control that session under KDE 3.</source>
        <translation>KONSOLE_DCOP_SESSION: Die DCOP-Referenz der Konsole-Sitzung, in der die Shell läuft, für Skripte, die diese Sitzung unter KDE 3 steuern.</translation>
    </message>
    <message>
        <source>KONSOLE_DCOP: The DCOP reference of the Konsole window in which the shell runs, for scripts that control that window under KDE 3.</source>
        <translation>KONSOLE_DCOP: Die DCOP-Referenz des Konsole-Fensters, in dem die Shell läuft, für Skripte, die dieses Fenster unter KDE 3 steuern.</translation>
    </message>
    <message>
        <source>KDE_MULTIHEAD: Set to true when KDE runs a separate desktop on each screen of a multi-head display.</source>
        <translation>KDE_MULTIHEAD: Auf true gesetzt, wenn KDE auf jedem Bildschirm einer Mehrschirmanzeige eine eigene Arbeitsfläche betreibt.</translation>
    </message>
    <message>
        <source>KDE_SESSION_UID: The numeric ID of the user who started the KDE session.</source>
        <translation>KDE_SESSION_UID: Die numerische Kennung des Benutzers, der die KDE-Sitzung gestartet hat.</translation>
    </message>
    <message>
        <source>KDE_FULL_SESSION: Set to true by the KDE start-up script, so that programs can tell that they run in a KDE session.</source>
        <translation>KDE_FULL_SESSION: Vom KDE-Startskript auf true gesetzt, damit Programme erkennen können, dass sie in einer KDE-Sitzung laufen.</translation>
    </message>
    <message>
        <source>GTK_RC_FILES: A colon-separated list of resource files that GTK+ programs read for their theme and settings when no list of their own version is set.</source>
        <translation>GTK_RC_FILES: Eine durch Doppelpunkte getrennte Liste von Ressourcendateien, aus denen GTK+-Programme ihr Design und ihre Einstellungen lesen, wenn für ihre eigene Version keine Liste gesetzt ist.</translation>
    </message>
    <message>
        <source>GTK2_RC_FILES: A colon-separated list of resource files that GTK+ 2 programs read for their theme and settings in place of the default ones.</source>
        <translation>GTK2_RC_FILES: Eine durch Doppelpunkte getrennte Liste von Ressourcendateien, aus denen GTK+-2-Programme anstelle der Standarddateien ihr Design und ihre Einstellungen lesen.</translation>
    </message>
    <message>
        <source>GDMSESSION: The name of the session that was chosen at the GDM login screen.</source>
        <translation>GDMSESSION: Der Name der Sitzung, die im Anmeldebildschirm von GDM gewählt wurde.</translation>
    </message>
    <message>
        <source>GDM_XSERVER_LOCATION: Set by GDM to the kind of X server that the session runs on, usually local.</source>
        <translation>GDM_XSERVER_LOCATION: Von GDM auf die Art des X-Servers gesetzt, auf dem die Sitzung läuft, meist local.</translation>
    </message>
    <message>
        <source>GDM_LANG: The language that was chosen at the GDM login screen for the session.</source>
        <translation>GDM_LANG: Die Sprache, die im Anmeldebildschirm von GDM für die Sitzung gewählt wurde.</translation>
    </message>
    <message>
        <source>DISPLAY: The X display to which graphical programs connect, such as :0 for the first display of this machine.</source>
        <translation>DISPLAY: Die X-Anzeige, mit der sich grafische Programme verbinden, etwa :0 für die erste Anzeige dieses Rechners.</translation>
    </message>
    <message>
        <source>DESKTOP_STARTUP_ID: The start-up notification ID that a launcher hands to a program, so that the desktop can show feedback until its window appears.</source>
        <translation>DESKTOP_STARTUP_ID: Die Kennung der Startbenachrichtigung, die ein Starter an ein Programm übergibt, damit die Arbeitsumgebung eine Rückmeldung zeigen kann, bis dessen Fenster erscheint.</translation>
    </message>
    <message>
        <source>Additional property of terminal emulator.</source>
        <translation>Zusätzliche Eigenschaft des Terminalemulators.</translation>
    </message>
    <message>
        <source>MC_TMPDIR: The directory in which Midnight Commander keeps its temporary files, set for the programs it starts.</source>
        <translation>MC_TMPDIR: Das Verzeichnis, in dem Midnight Commander seine temporären Dateien ablegt; für die von ihm gestarteten Programme gesetzt.</translation>
    </message>
    <message>
        <source>Since KDE4 contains the major version number.</source>
        <translation>Enthält seit KDE 4 die Hauptversionsnummer.</translation>
    </message>
    <message>
        <source>Couldn&apos;t open file: %1 !</source>
        <translation>Die Datei %1 konnte nicht geöffnet werden!</translation>
    </message>
    <message>
        <source>Couldn&apos;t save a variable without a name.</source>
        <translation>Eine Variable ohne Namen kann nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save variable %1: a name must begin with a letter or an underscore and hold only letters, digits and underscores.</source>
        <translation>Die Variable %1 kann nicht gespeichert werden: Ein Name muss mit einem Buchstaben oder Unterstrich beginnen und darf nur Buchstaben, Ziffern und Unterstriche enthalten.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save variable %1: its value holds a line break, and the shell would run the rest of it as commands at every login.</source>
        <translation>Die Variable %1 kann nicht gespeichert werden: Ihr Wert enthält einen Zeilenumbruch, und die Shell würde den Rest bei jeder Anmeldung als Befehle ausführen.</translation>
    </message>
    <message>
        <source>Couldn&apos;t open file %1 for saving variable %2</source>
        <translation>Die Datei %1 konnte nicht geöffnet werden, um die Variable %2 zu speichern</translation>
    </message>
    <message>
        <source>Couldn&apos;t open file %1 for deleting variable %2</source>
        <translation>Die Datei %1 konnte nicht geöffnet werden, um die Variable %2 zu löschen</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Warnung!</translation>
    </message>
    <message>
        <source>As written</source>
        <translation>Wie geschrieben</translation>
    </message>
    <message>
        <source>%1, line %2</source>
        <translation>%1, Zeile %2</translation>
    </message>
    <message>
        <source>Couldn&apos;t save file %1: after this change %2 could no longer read it (line %3). The file was left as it was.</source>
        <translation>Die Datei %1 kann nicht gespeichert werden: Nach dieser Änderung könnte %2 sie nicht mehr lesen (Zeile %3). Die Datei wurde nicht verändert.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save file %1: after this change %2 could no longer read it. The file was left as it was.</source>
        <translation>Die Datei %1 kann nicht gespeichert werden: Nach dieser Änderung könnte %2 sie nicht mehr lesen. Die Datei wurde nicht verändert.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save file %1: the change would also alter line %2, which is not a definition of the variables being saved. The file was left as it was.</source>
        <translation>Die Datei %1 kann nicht gespeichert werden: Die Änderung würde auch Zeile %2 verändern, die keine Definition der zu speichernden Variablen ist. Die Datei wurde nicht verändert.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save file %1: the change would also alter a command that is not a definition of the variables being saved. The file was left as it was.</source>
        <translation>Die Datei %1 kann nicht gespeichert werden: Die Änderung würde auch einen Befehl verändern, der keine Definition der zu speichernden Variablen ist. Die Datei wurde nicht verändert.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save file %1: the change could not be checked with %2. The file was left as it was.</source>
        <translation>Die Datei %1 kann nicht gespeichert werden: Die Änderung konnte nicht mit %2 geprüft werden. Die Datei wurde nicht verändert.</translation>
    </message>
    <message>
        <source>The file was restored, but the descriptions and critical flags could not be stored in the settings.</source>
        <translation>Die Datei wurde wiederhergestellt, aber die Beschreibungen und Kritisch-Markierungen konnten nicht in den Einstellungen gespeichert werden.</translation>
    </message>
    <message>
        <source>Couldn&apos;t keep a backup of file %1, so the changes were not saved: %2</source>
        <translation>Von der Datei %1 konnte keine Sicherung aufbewahrt werden, daher wurden die Änderungen nicht gespeichert: %2</translation>
    </message>
    <message>
        <source>Couldn&apos;t store the descriptions and critical flags in %1; the changed variables stay marked for the next save.</source>
        <translation>Die Beschreibungen und Systemvariablen-Markierungen konnten nicht in %1 gespeichert werden; die geänderten Variablen bleiben für das nächste Speichern markiert.</translation>
    </message>
    <message>
        <source>The settings file cannot be written.</source>
        <translation>Die Einstellungsdatei kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>File %1 has other hard links. The save replaced it with a new file, so under its other names the old content stays.</source>
        <translation>Die Datei %1 hat weitere harte Links. Das Speichern hat sie durch eine neue Datei ersetzt; unter ihren anderen Namen bleibt der alte Inhalt.</translation>
    </message>
    <message>
        <source>Variables %1 were saved in %2, which no shell reads: they apply to no session until their definitions are copied into a start-up file.</source>
        <translation>Die Variablen %1 wurden in %2 gespeichert, das keine Shell liest: Sie gelten in keiner Sitzung, bis ihre Definitionen in eine Startdatei kopiert werden.</translation>
    </message>
    <message>
        <source>Couldn&apos;t delete variable %1 from %2: the file makes it read-only at line %3.</source>
        <translation>Die Variable %1 kann nicht aus %2 gelöscht werden: Die Datei macht sie in Zeile %3 schreibgeschützt.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save variable %1 in %2: the file makes it read-only at line %3.</source>
        <translation>Die Variable %1 kann nicht in %2 gespeichert werden: Die Datei macht sie in Zeile %3 schreibgeschützt.</translation>
    </message>
    <message>
        <source>Couldn&apos;t delete variable %1 from %2: the file ends inside the command that sets it at line %3, so no line can go after it. The file was left as it is.</source>
        <translation>Die Variable %1 kann nicht aus %2 gelöscht werden: Die Datei endet innerhalb des Befehls, der sie in Zeile %3 setzt, also kann keine Zeile dahinter stehen. Die Datei blieb, wie sie war.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save variable %1 in %2: the file ends inside the command that sets it at line %3, so no line can go after it. The file was left as it is.</source>
        <translation>Die Variable %1 kann nicht in %2 gespeichert werden: Die Datei endet innerhalb des Befehls, der sie in Zeile %3 setzt, also kann keine Zeile dahinter stehen. Die Datei blieb, wie sie war.</translation>
    </message>
    <message>
        <source>Couldn&apos;t delete variable %1 from %2: from line %3 on, the file holds shell code that this program cannot read with certainty, and %1 appears there. The file was left as it is.</source>
        <translation>Die Variable %1 kann nicht aus %2 gelöscht werden: Ab Zeile %3 enthält die Datei Shell-Code, den dieses Programm nicht sicher lesen kann, und %1 kommt darin vor. Die Datei blieb, wie sie war.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save variable %1 in %2: from line %3 on, the file holds shell code that this program cannot read with certainty, and %1 appears there. The file was left as it is.</source>
        <translation>Die Variable %1 kann nicht in %2 gespeichert werden: Ab Zeile %3 enthält die Datei Shell-Code, den dieses Programm nicht sicher lesen kann, und %1 kommt darin vor. Die Datei blieb, wie sie war.</translation>
    </message>
    <message>
        <source>%1 sets %2 only inside a function (line %3), which the save never edits: the function still sets it whenever it is called.</source>
        <translation>%1 setzt %2 nur innerhalb einer Funktion (Zeile %3), die das Speichern nie ändert: Die Funktion setzt sie weiterhin, wann immer sie aufgerufen wird.</translation>
    </message>
    <message>
        <source>%1 sets %2 inside a function (line %3), which the save never edits.</source>
        <translation>%1 setzt %2 innerhalb einer Funktion (Zeile %3), die das Speichern nie ändert.</translation>
    </message>
    <message>
        <source>%1 sets %2 only under a condition or in a loop (line %3), which the save does not edit.</source>
        <translation>%1 setzt %2 nur unter einer Bedingung oder in einer Schleife (Zeile %3), die das Speichern nicht ändert.</translation>
    </message>
    <message>
        <source>%1 changes %2 at line %3 by a command the save does not edit (such as unset, read, declare or +=).</source>
        <translation>%1 ändert %2 in Zeile %3 mit einem Befehl, den das Speichern nicht ändert (etwa unset, read, declare oder +=).</translation>
    </message>
    <message>
        <source>So that %1 is gone after the file has run, a line that takes it away was added after line %2.</source>
        <translation>Damit %1 nach dem Ausführen der Datei nicht mehr gesetzt ist, wurde nach Zeile %2 eine Zeile eingefügt, die sie entfernt.</translation>
    </message>
    <message>
        <source>So that the new value holds after the file has run, it was added after line %1.</source>
        <translation>Damit der neue Wert nach dem Ausführen der Datei gilt, wurde er nach Zeile %1 eingefügt.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save variable %1: csh and tcsh have no such expansion as its value asks for (&quot;$(&quot;, &quot;${NAME:-...}&quot; and the like).</source>
        <translation>Die Variable %1 kann nicht gespeichert werden: csh und tcsh kennen keine solche Ersetzung, wie ihr Wert sie verlangt (&quot;$(&quot;, &quot;${NAME:-...}&quot; und dergleichen).</translation>
    </message>
    <message>
        <source>Couldn&apos;t save variable %1: the shell would not read its value as one complete word (an unmatched quote, back-quote or &quot;$(&quot;, a &quot;|&quot; or &quot;&amp;&amp;&quot; without a command after it, or a form that shells read differently).</source>
        <translation>Die Variable %1 kann nicht gespeichert werden: Die Shell würde ihren Wert nicht als ein vollständiges Wort lesen (ein nicht geschlossenes Anführungszeichen, ein Backquote oder &quot;$(&quot;, ein &quot;|&quot; oder &quot;&amp;&amp;&quot; ohne folgenden Befehl oder eine Form, die Shells verschieden lesen).</translation>
    </message>
    <message>
        <source>The file assigns this variable more than once, and the assignments add up to its value.</source>
        <translation>Die Datei weist diese Variable mehrmals zu, und die Zuweisungen ergeben zusammen ihren Wert.</translation>
    </message>
    <message>
        <source>The file is a csh file, whose values the editor does not take apart.</source>
        <translation>Die Datei ist eine csh-Datei, deren Werte der Editor nicht zerlegt.</translation>
    </message>
    <message>
        <source>The file assigns this variable under a condition, and a save writes the new value after it.</source>
        <translation>Die Datei weist diese Variable unter einer Bedingung zu, und das Speichern schreibt den neuen Wert danach.</translation>
    </message>
</context>
<context>
    <name>InstanceLock</name>
    <message>
        <source>Cannot create %1: %2.</source>
        <translation>%1 kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>Cannot lock %1: %2.</source>
        <translation>%1 kann nicht gesperrt werden: %2.</translation>
    </message>
    <message>
        <source>Cannot lock %1: it keeps being replaced.</source>
        <translation>%1 kann nicht gesperrt werden: die Datei wird immer wieder ersetzt.</translation>
    </message>
    <message>
        <source>%1 cannot be locked, and %2 cannot be used to replace it: %3.</source>
        <translation>%1 kann nicht gesperrt werden, und %2 lässt sich nicht nutzen, um die Datei zu ersetzen: %3.</translation>
    </message>
    <message>
        <source>not a file of this user</source>
        <translation>keine Datei dieses Benutzers</translation>
    </message>
    <message>
        <source>%1 cannot be locked, and %2 stays locked.</source>
        <translation>%1 kann nicht gesperrt werden, und %2 bleibt gesperrt.</translation>
    </message>
    <message>
        <source>%1 cannot be locked and cannot be removed: %2.</source>
        <translation>%1 kann weder gesperrt noch entfernt werden: %2.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Environment Variables Editor</source>
        <translation>Editor für Umgebungsvariablen</translation>
    </message>
    <message>
        <source>Environment variables</source>
        <translation>Umgebungsvariablen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>&amp;Add...</source>
        <translation>&amp;Hinzufügen...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <source>Open Preferences dialog</source>
        <translation>Den Einstellungsdialog öffnen</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Bearbeiten...</translation>
    </message>
    <message>
        <source>Check Where It Applies...</source>
        <translation>Prüfen, wo es gilt...</translation>
    </message>
    <message>
        <source>Runs your start-up files as a new terminal and a login do, and shows what they see of the changes</source>
        <translation>Führt Ihre Startdateien aus und zeigt, was ein neues Terminal und ein Login von den Änderungen sehen</translation>
    </message>
    <message>
        <source>Filter variables</source>
        <translation>Variablen filtern</translation>
    </message>
    <message>
        <source>Filter by name, value, origin or description (Ctrl+F)</source>
        <translation>Nach Name, Wert, Herkunft oder Beschreibung filtern (Strg+F)</translation>
    </message>
    <message>
        <source>&amp;Filter</source>
        <translation>&amp;Filtern</translation>
    </message>
    <message>
        <source>Shows only the variables whose name, value, origin or description holds the text you type</source>
        <translation>Zeigt nur die Variablen, deren Name, Wert, Herkunft oder Beschreibung den eingegebenen Text enthält</translation>
    </message>
    <message>
        <source>&amp;Restore...</source>
        <translation>&amp;Wiederherstellen...</translation>
    </message>
    <message>
        <source>Take a save back: put a version that a save kept back into its start-up file</source>
        <translation>Ein Speichern zurücknehmen: eine aufbewahrte Version zurück in ihre Startdatei schreiben</translation>
    </message>
    <message>
        <source>Re&amp;view Changes...</source>
        <translation>Änderungen &amp;ansehen...</translation>
    </message>
    <message>
        <source>Shows what Save would write into each start-up file, and what it would refuse, without saving</source>
        <translation>Zeigt, was Speichern in jede Startdatei schreiben und was es ablehnen würde, ohne zu speichern</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
</context>
<context>
    <name>PathListEditor</name>
    <message>
        <source>Entries</source>
        <translation>Einträge</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Move &amp;up</source>
        <translation>&amp;Nach oben</translation>
    </message>
    <message>
        <source>Move &amp;down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>Add a folder chosen from the file system (%1)</source>
        <translation>Einen Ordner aus dem Dateisystem hinzufügen (%1)</translation>
    </message>
    <message>
        <source>Choose a folder</source>
        <translation>Ordner wählen</translation>
    </message>
    <message>
        <source>Remove du&amp;plicates</source>
        <translation>Dop&amp;pelte entfernen</translation>
    </message>
</context>
<context>
    <name>PathListModel</name>
    <message>
        <source>the inherited value</source>
        <translation>der geerbte Wert</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(leer)</translation>
    </message>
    <message>
        <source>The value %1 has before this definition (%2).</source>
        <translation>Der Wert, den %1 vor dieser Definition hat (%2).</translation>
    </message>
    <message>
        <source>This session cannot tell which directory it names without running a command.</source>
        <translation>Welches Verzeichnis das ist, lässt sich in dieser Sitzung nur durch Ausführen eines Befehls feststellen.</translation>
    </message>
    <message>
        <source>An empty entry stands for the current directory, whichever that is.</source>
        <translation>Ein leerer Eintrag steht für das jeweils aktuelle Verzeichnis.</translation>
    </message>
    <message>
        <source>Not an existing directory in this session: %1</source>
        <translation>In dieser Sitzung kein vorhandenes Verzeichnis: %1</translation>
    </message>
    <message>
        <source>In this session: %1</source>
        <translation>In dieser Sitzung: %1</translation>
    </message>
    <message>
        <source>The same directory as entry %1.</source>
        <translation>Dasselbe Verzeichnis wie Eintrag %1.</translation>
    </message>
</context>
<context>
    <name>PendingRowsProxy</name>
    <message>
        <source>Changed, not saved yet</source>
        <translation>Geändert, noch nicht gespeichert</translation>
    </message>
    <message>
        <source>Deleted: the next save takes it out of its start-up file</source>
        <translation>Gelöscht: das nächste Speichern entfernt sie aus ihrer Startdatei</translation>
    </message>
    <message>
        <source>Deleted: no start-up file defines it, so it is back in the next session</source>
        <translation>Gelöscht: keine Startdatei definiert sie, in der nächsten Sitzung ist sie wieder da</translation>
    </message>
    <message>
        <source>Defined in %1, line %2</source>
        <translation>Definiert in %1, Zeile %2</translation>
    </message>
    <message>
        <source>Defined in %1</source>
        <translation>Definiert in %1</translation>
    </message>
</context>
<context>
    <name>PrivateDirectory</name>
    <message>
        <source>%1 is not a directory but a link or a file.</source>
        <translation>%1 ist kein Verzeichnis, sondern ein Link oder eine Datei.</translation>
    </message>
    <message>
        <source>Cannot open %1: %2.</source>
        <translation>%1 kann nicht geöffnet werden: %2.</translation>
    </message>
    <message>
        <source>%1 belongs to another user (%2).</source>
        <translation>%1 gehört einem anderen Benutzer (%2).</translation>
    </message>
    <message>
        <source>%1 has mode %2, not 0700.</source>
        <translation>%1 hat die Rechte %2 statt 0700.</translation>
    </message>
    <message>
        <source>%1 lies in %2, where others may replace it.</source>
        <translation>%1 liegt in %2, wo andere es ersetzen können.</translation>
    </message>
    <message>
        <source>Cannot create %1: %2.</source>
        <translation>%1 kann nicht angelegt werden: %2.</translation>
    </message>
</context>
<context>
    <name>QtSingleApplication</name>
    <message>
        <source>There is no private directory for the lock of the running copy.</source>
        <translation>Es gibt kein privates Verzeichnis für die Sperre der laufenden Instanz.</translation>
    </message>
    <message>
        <source>This copy starts without making sure that it is the only one.</source>
        <translation>Diese Instanz startet, ohne sicherzustellen, dass sie die einzige ist.</translation>
    </message>
    <message>
        <source>Cannot listen on %1 (%2): later starts cannot reach this copy.</source>
        <translation>Auf %1 kann nicht gelauscht werden (%2): spätere Starts erreichen diese Instanz nicht.</translation>
    </message>
    <message>
        <source>it did not take the message</source>
        <translation>sie hat die Nachricht nicht angenommen</translation>
    </message>
    <message>
        <source>Another copy holds %1 but did not answer within %2 seconds (%3).</source>
        <translation>Eine andere Instanz hält %1, hat aber nicht innerhalb von %2 Sekunden geantwortet (%3).</translation>
    </message>
    <message>
        <source>That copy is process %1; end it to start afresh.</source>
        <translation>Diese Instanz ist der Prozess %1; beenden Sie ihn, um neu zu starten.</translation>
    </message>
</context>
<context>
    <name>ReachCheckDialog</name>
    <message>
        <source>Where It Applies</source>
        <translation>Wo es gilt</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Where</source>
        <translation>Wo</translation>
    </message>
    <message>
        <source>Predicted after saving</source>
        <translation>Vorhersage nach dem Speichern</translation>
    </message>
    <message>
        <source>Seen now</source>
        <translation>Jetzt gesehen</translation>
    </message>
    <message>
        <source>Where the variables apply</source>
        <translation>Wo die Variablen gelten</translation>
    </message>
    <message>
        <source>checking...</source>
        <translation>wird geprüft...</translation>
    </message>
    <message>
        <source>Running your start-up files...</source>
        <translation>Ihre Startdateien werden ausgeführt...</translation>
    </message>
    <message>
        <source>These names cannot be checked.</source>
        <translation>Diese Namen können nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Done. The desktop session cannot be checked this way.</source>
        <translation>Fertig. Die Desktop-Sitzung lässt sich so nicht prüfen.</translation>
    </message>
    <message>
        <source>yes: %1</source>
        <translation>ja: %1</translation>
    </message>
    <message>
        <source>no: not set</source>
        <translation>nein: nicht gesetzt</translation>
    </message>
    <message>
        <source>no answer: the shell ended early</source>
        <translation>keine Antwort: die Shell endete vorzeitig</translation>
    </message>
    <message>
        <source>no answer in time</source>
        <translation>keine Antwort in der Zeit</translation>
    </message>
    <message>
        <source>the shell could not be started</source>
        <translation>die Shell konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>not checked</source>
        <translation>nicht geprüft</translation>
    </message>
    <message>
        <source>Your start-up files are run here as a new terminal and a login run them; unsaved changes are not in them yet.</source>
        <translation>Ihre Startdateien werden hier so ausgeführt, wie ein neues Terminal und eine Anmeldung sie ausführen; ungespeicherte Änderungen stehen noch nicht darin.</translation>
    </message>
</context>
<context>
    <name>ReachText</name>
    <message>
        <source>new terminals</source>
        <translation>neue Terminals</translation>
    </message>
    <message>
        <source>login shells</source>
        <translation>Login-Shells</translation>
    </message>
    <message>
        <source>sh login shells</source>
        <translation>sh-Login-Shells</translation>
    </message>
    <message>
        <source>desktop session</source>
        <translation>Desktop-Sitzung</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>through %1, line %2</source>
        <translation>über %1, Zeile %2</translation>
    </message>
    <message>
        <source>%1 is not read</source>
        <translation>%1 wird nicht gelesen</translation>
    </message>
    <message>
        <source>%1 is read instead of %2</source>
        <translation>%1 wird statt %2 gelesen</translation>
    </message>
    <message>
        <source>line %1 is after the non-interactive return in %2</source>
        <translation>Zeile %1 steht nach dem Rücksprung für nicht interaktive Shells in %2</translation>
    </message>
    <message>
        <source>line %1 is after the return at line %2 of %3</source>
        <translation>Zeile %1 steht nach dem Rücksprung in Zeile %2 von %3</translation>
    </message>
    <message>
        <source>the shell ends at line %1 of %2</source>
        <translation>die Shell endet in Zeile %1 von %2</translation>
    </message>
    <message>
        <source>the condition at line %1 of %2 is false here</source>
        <translation>die Bedingung in Zeile %1 von %2 ist hier falsch</translation>
    </message>
    <message>
        <source>line %1 of %2 runs in a subshell</source>
        <translation>Zeile %1 von %2 läuft in einer Subshell</translation>
    </message>
    <message>
        <source>csh and tcsh do not understand export lines</source>
        <translation>csh und tcsh verstehen keine export-Zeilen</translation>
    </message>
    <message>
        <source>inside the function at line %1 of %2: applies only where it is called</source>
        <translation>in der Funktion in Zeile %1 von %2: gilt nur, wo sie aufgerufen wird</translation>
    </message>
    <message>
        <source>depends on the condition at line %1 of %2</source>
        <translation>hängt von der Bedingung in Zeile %1 von %2 ab</translation>
    </message>
    <message>
        <source>inside the loop at line %1 of %2</source>
        <translation>in der Schleife in Zeile %1 von %2</translation>
    </message>
    <message>
        <source>line %1 of %2 may stop the reading before</source>
        <translation>Zeile %1 von %2 kann das Lesen vorher beenden</translation>
    </message>
    <message>
        <source>line %1 of %2 changes which files are read</source>
        <translation>Zeile %1 von %2 ändert, welche Dateien gelesen werden</translation>
    </message>
    <message>
        <source>line %1 of %2 may read it in a way that cannot be told</source>
        <translation>Zeile %1 von %2 liest sie vielleicht auf eine Weise, die sich nicht feststellen lässt</translation>
    </message>
    <message>
        <source>%1 cannot be read past line %2</source>
        <translation>%1 kann nach Zeile %2 nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the start-up rules of %1 are not known</source>
        <translation>die Startregeln von %1 sind nicht bekannt</translation>
    </message>
    <message>
        <source>the kind of desktop session is not known</source>
        <translation>die Art der Desktop-Sitzung ist nicht bekannt</translation>
    </message>
    <message>
        <source>this desktop reads ~/.config/environment.d; whether it also reads start-up files depends on the desktop</source>
        <translation>dieser Desktop liest ~/.config/environment.d; ob er auch Startdateien liest, hängt vom Desktop ab</translation>
    </message>
    <message>
        <source>whether the display manager reads it is not known</source>
        <translation>ob der Display-Manager sie liest, ist nicht bekannt</translation>
    </message>
    <message>
        <source>whether %1 reads it is not known</source>
        <translation>ob %1 sie liest, ist nicht bekannt</translation>
    </message>
    <message>
        <source>Will apply to: %1</source>
        <translation>Gilt für: %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>line %1 is after the exit for non-interactive shells in %2</source>
        <translation>Zeile %1 steht nach dem exit für nicht interaktive Shells in %2</translation>
    </message>
    <message>
        <source>line %1 is after the exit at line %2 of %3</source>
        <translation>Zeile %1 steht nach dem exit in Zeile %2 von %3</translation>
    </message>
    <message>
        <source>the error at line %1 of %2 ends the reading of the start-up files</source>
        <translation>der Fehler in Zeile %1 von %2 beendet das Lesen der Startdateien</translation>
    </message>
    <message>
        <source>line %1 of %2 unsets or sets it again</source>
        <translation>Zeile %1 von %2 entfernt sie wieder oder setzt sie neu</translation>
    </message>
    <message>
        <source>line %1 of %2 may unset or set it again</source>
        <translation>Zeile %1 von %2 entfernt sie vielleicht wieder oder setzt sie neu</translation>
    </message>
    <message>
        <source>after the jump at line %1 of %2, the order of the lines is not known</source>
        <translation>nach dem Sprung in Zeile %1 von %2 ist die Reihenfolge der Zeilen nicht bekannt</translation>
    </message>
    <message>
        <source>the session names no login shell (SHELL is not set)</source>
        <translation>die Sitzung nennt keine Login-Shell (SHELL ist nicht gesetzt)</translation>
    </message>
</context>
<context>
    <name>RestoreDialog</name>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Kept versions, newest first:</source>
        <translation>&amp;Aufbewahrte Versionen, neueste zuerst:</translation>
    </message>
    <message>
        <source>Kept versions</source>
        <translation>Aufbewahrte Versionen</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Kept</source>
        <translation>Aufbewahrt</translation>
    </message>
    <message>
        <source>Variables changed</source>
        <translation>Geänderte Variablen</translation>
    </message>
    <message>
        <source>&amp;What a restore changes in the file as it is now:</source>
        <translation>Was das Wiederherstellen an der jetzigen &amp;Datei ändert:</translation>
    </message>
    <message>
        <source>Changes a restore makes</source>
        <translation>Änderungen durch das Wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>No versions are kept yet. Every save keeps the content of each file it replaces, and lists it here.</source>
        <translation>Noch sind keine Versionen aufbewahrt. Jedes Speichern bewahrt den Inhalt jeder Datei auf, die es ersetzt, und führt ihn hier auf.</translation>
    </message>
    <message>
        <source>%1 (now)</source>
        <translation>%1 (jetzt)</translation>
    </message>
    <message>
        <source>%1 (not there now: a restore creates it)</source>
        <translation>%1 (jetzt nicht vorhanden: das Wiederherstellen legt sie an)</translation>
    </message>
    <message>
        <source>%1 (kept %2)</source>
        <translation>%1 (aufbewahrt %2)</translation>
    </message>
    <message>
        <source>The file holds exactly this version now.</source>
        <translation>Die Datei enthält jetzt genau diese Version.</translation>
    </message>
    <message>
        <source>A restore also puts back the descriptions and critical flags of: %1</source>
        <translation>Das Wiederherstellen setzt auch die Beschreibungen und Kritisch-Markierungen zurück für: %1</translation>
    </message>
    <message>
        <source>%1 (before the save of %2 created it: a restore removes it)</source>
        <translation>%1 (bevor das Speichern vom %2 sie anlegte: das Wiederherstellen entfernt sie)</translation>
    </message>
</context>
<context>
    <name>ReviewChangesDialog</name>
    <message>
        <source>Review Changes</source>
        <translation>Änderungen ansehen</translation>
    </message>
    <message>
        <source>What Save would do</source>
        <translation>Was Speichern tun würde</translation>
    </message>
    <message>
        <source>%1 (a new file)</source>
        <translation>%1 (eine neue Datei)</translation>
    </message>
    <message>
        <source>Writes: %1</source>
        <translation>Schreibt: %1</translation>
    </message>
    <message>
        <source>Takes out: %1</source>
        <translation>Entfernt: %1</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Save would change nothing.</source>
        <translation>Speichern würde nichts ändern.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>What the save will report</source>
        <translation>Was das Speichern melden wird</translation>
    </message>
</context>
<context>
    <name>SafeFile</name>
    <message>
        <source>It is not a regular file.</source>
        <translation>Sie ist keine reguläre Datei.</translation>
    </message>
    <message>
        <source>It is larger than %1 MB, more than any start-up file holds.</source>
        <translation>Sie ist größer als %1 MB, mehr als eine Startdatei je enthält.</translation>
    </message>
    <message>
        <source>Anyone may create files there, so only a regular file of your own with a single link is used, and this is none.</source>
        <translation>Dort darf jeder Dateien anlegen; daher wird nur eine eigene reguläre Datei mit einem einzigen Link verwendet, und diese ist keine solche.</translation>
    </message>
</context>
<context>
    <name>ValueViews</name>
    <message>
        <source>Re&amp;place...</source>
        <translation>Er&amp;setzen...</translation>
    </message>
    <message>
        <source>Edit as a &amp;list</source>
        <translation>Als &amp;Liste bearbeiten</translation>
    </message>
    <message>
        <source>Value as written</source>
        <translation>Wert, wie er geschrieben steht</translation>
    </message>
    <message>
        <source>Replace the value as a whole, starting from its value in this session</source>
        <translation>Den Wert als Ganzes ersetzen, ausgehend von seinem Wert in dieser Sitzung</translation>
    </message>
    <message>
        <source>Replace the value as a whole to change it.</source>
        <translation>Um ihn zu ändern, ersetzen Sie den Wert als Ganzes.</translation>
    </message>
    <message>
        <source>In this session: %1</source>
        <translation>In dieser Sitzung: %1</translation>
    </message>
</context>
<context>
    <name>VutraHelpMenu</name>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About %1</source>
        <translation>Ü&amp;ber %1</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>Über &amp;Qt</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Korimel provides easy and convenient way to manage environment variables.</source>
        <translation>Korimel bietet eine einfache und bequeme Möglichkeit, Umgebungsvariablen zu verwalten.</translation>
    </message>
    <message>
        <source>No help is available for this item.</source>
        <translation>Für dieses Element ist keine Hilfe verfügbar.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
</context>
<context>
    <name>preferencesDialog</name>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>System Config Files</source>
        <translation>Systemweite Konfigurationsdateien</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Nach oben verschieben</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Nach unten verschieben</translation>
    </message>
    <message>
        <source>Add file...</source>
        <translation>Datei hinzufügen...</translation>
    </message>
    <message>
        <source>Remove file</source>
        <translation>Datei entfernen</translation>
    </message>
    <message>
        <source>User Config Files</source>
        <translation>Konfigurationsdateien des Benutzers</translation>
    </message>
</context>
<context>
    <name>uEditor</name>
    <message>
        <source>Edit variable</source>
        <translation>Variable bearbeiten</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Critical system variable</source>
        <translation>Kritische Systemvariable</translation>
    </message>
    <message>
        <source>Save in system directory /etc/</source>
        <translation>Im Systemverzeichnis /etc/ speichern</translation>
    </message>
    <message>
        <source>korimel</source>
        <translation>korimel</translation>
    </message>
    <message>
        <source>Create new variable</source>
        <translation>Neue Variable anlegen</translation>
    </message>
    <message>
        <source>Enter new variable&apos;s name here...</source>
        <translation>Namen der neuen Variablen hier eingeben...</translation>
    </message>
    <message>
        <source>Enter new variable&apos;s value here...</source>
        <translation>Wert der neuen Variablen hier eingeben...</translation>
    </message>
    <message>
        <source>Enter comments here...</source>
        <translation>Kommentare hier eingeben...</translation>
    </message>
    <message>
        <source>Variable name</source>
        <translation>Variablenname</translation>
    </message>
</context>
</TS>
