<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs">
<context>
    <name>GameEngine</name>
    <message>
        <source>Nejlepší skóre!</source>
        <translation>High score!</translation>
    </message>
    <message>
        <source>Zadej své jméno</source>
        <translation>Enter your name</translation>
    </message>
    <message>
        <source>Konec hry, skóre: %1</source>
        <translation>Game over, score: %1</translation>
    </message>
    <message>
        <source>Rekord: %1 ... %2</source>
        <translation>Record: %1 ... %2</translation>
    </message>
    <message>
        <source>Rekord: %1… ... %2</source>
        <translation>Record: %1… ... %2</translation>
    </message>
</context>
<context>
    <name>Music</name>
    <message>
        <source>Příkaz byl úspěšně dokončen.</source>
        <translation>The command completed successfully.</translation>
    </message>
    <message>
        <source>Hudební zařízení není otevřené.</source>
        <translation>No music device is open.</translation>
    </message>
    <message>
        <source>Soubor %1 nelze otevřít</source>
        <translation>Cannot open file %1</translation>
    </message>
    <message>
        <source>Soubor %1 není soubor MIDI, nebo je poškozený.</source>
        <translation>The file %1 is not a MIDI file or is damaged.</translation>
    </message>
    <message>
        <source>Syntezátor nemohl přehrát %1.</source>
        <translation>The synthesizer could not play %1.</translation>
    </message>
    <message>
        <source>Na přehrání %1 není dost paměti.</source>
        <translation>There is not enough memory to play %1.</translation>
    </message>
    <message>
        <source>Zvukový výstup přestal fungovat a %1 nelze přehrát. Hudba začne znovu hrát, až bude výstup zase k dispozici.</source>
        <translation>The sound output stopped working and %1 cannot be played. The music will play again once the output is back.</translation>
    </message>
    <message>
        <source>Chybí výstup MIDI: nenašla se sada zvuků (SoundFont) nebo zvukový výstup.</source>
        <translation>There is no MIDI output: no SoundFont or no audio output was found.</translation>
    </message>
    <message>
        <source>Neznámý kód chyby</source>
        <translation>Unknown error code</translation>
    </message>
    <message>
        <source>Chybí výstup MIDI: syntezátor se nepodařilo načíst.</source>
        <translation>There is no MIDI output: the synthesizer could not be loaded.</translation>
    </message>
    <message>
        <source>Na načtení syntezátoru není dost paměti.</source>
        <translation>There is not enough memory to load the synthesizer.</translation>
    </message>
    <message>
        <source>Spojení se zvukovým serverem se přerušilo a %1 nelze přehrát. Hudba začne znovu hrát, až bude zvukový server zase k dispozici.</source>
        <translation>The connection to the sound server was lost and %1 cannot be played. The music will play again once the sound server is back.</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Glimmet</source>
        <translation>Glimmet</translation>
    </message>
    <message>
        <source>Ovládání</source>
        <translation>Controls</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Nastavení parametrů hry</source>
        <translation>Game settings</translation>
    </message>
    <message>
        <source> Počet &amp;sloupců </source>
        <translation> Number of &amp;columns </translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>15</source>
        <translation>15</translation>
    </message>
    <message>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <source> Počet &amp;barev </source>
        <translation> Number of colou&amp;rs </translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>&amp;Glimmet</source>
        <translation>&amp;Glimmet</translation>
    </message>
    <message>
        <source>G&amp;limmet II</source>
        <translation>G&amp;limmet II</translation>
    </message>
    <message>
        <source>&amp;Rozšířené kostky</source>
        <translation>&amp;Extended pieces</translation>
    </message>
    <message>
        <source>Ob&amp;tížnost</source>
        <translation>&amp;Difficulty</translation>
    </message>
    <message>
        <source>Hudba</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>Body:</source>
        <translation>Score:</translation>
    </message>
    <message>
        <source>Životy:</source>
        <translation>Lives:</translation>
    </message>
    <message>
        <source>Kolo:</source>
        <translation>Stage:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Pausa</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Konec hry</source>
        <translation>End game</translation>
    </message>
    <message>
        <source>posun vlevo</source>
        <translation>moving left</translation>
    </message>
    <message>
        <source>posun vpravo</source>
        <translation>moving right</translation>
    </message>
    <message>
        <source>posun dolů</source>
        <translation>moving down</translation>
    </message>
    <message>
        <source>rotaci objektu</source>
        <translation>turning the piece</translation>
    </message>
    <message>
        <source>rotaci barev</source>
        <translation>cycling the colours</translation>
    </message>
    <message>
        <source>Stiskni tlačítko pro</source>
        <translation>Press the key for</translation>
    </message>
    <message>
        <source>Těšilo mne,</source>
        <translation>It was a pleasure,</translation>
    </message>
    <message>
        <source>příště zase nashledanou</source>
        <translation>see you again next time</translation>
    </message>
    <message>
        <source>Symboly barev</source>
        <translation>Colour symbols</translation>
    </message>
    <message>
        <source>Hra</source>
        <translation>Game</translation>
    </message>
    <message>
        <source>Druh hry</source>
        <translation>Kind of game</translation>
    </message>
    <message>
        <source>Klávesy jsou nastaveny</source>
        <translation>The keys are set</translation>
    </message>
    <message>
        <source>Hudba zapnuta</source>
        <translation>Music on</translation>
    </message>
    <message>
        <source>Hudba vypnuta</source>
        <translation>Music off</translation>
    </message>
    <message>
        <source>Herní ovladač připojen: %1</source>
        <translation>Gamepad connected: %1</translation>
    </message>
    <message>
        <source>Herní ovladač odpojen</source>
        <translation>Gamepad disconnected</translation>
    </message>
    <message>
        <source>Plus %1, skóre %2</source>
        <translation>Plus %1, score %2</translation>
    </message>
    <message>
        <source>Další kostka: %1</source>
        <translation>Next piece: %1</translation>
    </message>
    <message>
        <source>žlutá</source>
        <translation>yellow</translation>
    </message>
    <message>
        <source>tyrkysová</source>
        <translation>aqua</translation>
    </message>
    <message>
        <source>červená</source>
        <translation>red</translation>
    </message>
    <message>
        <source>fialová</source>
        <translation>purple</translation>
    </message>
    <message>
        <source>bílá</source>
        <translation>white</translation>
    </message>
    <message>
        <source>zelená</source>
        <translation>green</translation>
    </message>
    <message>
        <source>růžová</source>
        <translation>pink</translation>
    </message>
    <message>
        <source>modrá</source>
        <translation>blue</translation>
    </message>
    <message>
        <source>černá</source>
        <translation>black</translation>
    </message>
    <message>
        <source>šedá</source>
        <translation>grey</translation>
    </message>
    <message>
        <source>Nastavení kláves pro ovládání kostky (Alt+O)</source>
        <translation>Sets the keys that steer the piece (Alt+O)</translation>
    </message>
    <message>
        <source>Spustí hru (Enter)</source>
        <translation>Starts a game (Enter)</translation>
    </message>
    <message>
        <source>Rychlost padání kostek, 1 až 9</source>
        <translation>How fast the pieces fall, 1 to 9</translation>
    </message>
    <message>
        <source>Zapíná a vypíná hudbu (Alt+H)</source>
        <translation>Switches the music on and off (Alt+H)</translation>
    </message>
    <message>
        <source>Hrací pole</source>
        <translation>Playing field</translation>
    </message>
    <message>
        <source>Další kostka</source>
        <translation>Next piece</translation>
    </message>
    <message>
        <source>Rekord: %1, %2</source>
        <translation>Record: %1, %2</translation>
    </message>
    <message>
        <source>Rekord se nepodařilo uložit do souboru %1. Hra to zkusí znovu, až se bude zavírat.</source>
        <translation>The record could not be saved to %1. The game will try again when it closes.</translation>
    </message>
    <message>
        <source>Rekord se nepodařilo uložit do souboru %1.</source>
        <translation>The record could not be saved to %1.</translation>
    </message>
</context>
<context>
    <name>TRulesForm</name>
    <message>
        <source>Pravidla hry</source>
        <translation>Game rules</translation>
    </message>
    <message>
        <source>O&amp;K</source>
        <translation>O&amp;K</translation>
    </message>
</context>
<context>
    <name>WindowTitleBar</name>
    <message>
        <source>Minimalizovat</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>Zavřít</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
