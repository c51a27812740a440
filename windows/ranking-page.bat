@echo off
rem Writes the ranking of the folder of this file, the game folder, as one
rem web page beside it, ranking.html, and opens it in the browser. With
rem RANKING_PAGE_OPEN=0 it only writes the page (for a task that refreshes it).
rem It works from wherever it is started: it works in its own folder.
setlocal
pushd "%~dp0"
rem Written aside first: a page that could not be made leaves the old one.
ranking-tool.exe show --html > ranking.html.new
if errorlevel 1 goto failed
move /y ranking.html.new ranking.html > nul
popd
if "%RANKING_PAGE_OPEN%"=="0" exit /b 0
start "" "%~dp0ranking.html"
exit /b 0
:failed
del ranking.html.new 2> nul
popd
echo ranking.html could not be written: see the message above.
pause
exit /b 1
