@echo off
rem Opens a console in the folder of this file, the game folder, where
rem ranking-tool.exe finds rkg.s: type "ranking-tool show", "ranking-tool check"
rem or "ranking-tool --help" there. It works from wherever it is started.
cd /d "%~dp0"
title ranking-tool
cmd /k "echo ranking-tool --help lists the commands; exit closes this window."
