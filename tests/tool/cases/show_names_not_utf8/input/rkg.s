NUMCATESTR=2&REST0=NiÒos$JosÈ~300$Äuro Å~200$Line
break~5&REST1=Ni√±as$Zo√´~90&NUMCATDESR=1&RDES0=√±Ò$ìquotedî~-1&ZZ=dfg